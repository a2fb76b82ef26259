/*
 * Keeps events in a map keyed by time, then sequence number, so its first entry is the next to
 * fire.
 */
#include "sim/mcu/scheduler.h"

namespace sim {

Scheduler::Handle Scheduler::at(Time t, Fn fn) {
    if (t < now_) t = now_;
    Handle h{t, ++seq_};
    if (spare_) {
        spare_.key() = {t, h.seq};
        spare_.mapped() = std::move(fn);
        queue_.insert(std::move(spare_));
    } else {
        queue_.emplace(std::make_pair(t, h.seq), std::move(fn));
    }
    return h;
}

void Scheduler::cancel(Handle& h) {
    // Once an event has fired its key is gone and its number is not reused, so this erases
    // nothing.
    if (h.armed()) queue_.erase({h.t, h.seq});
    h = Handle{};
}

std::optional<Time> Scheduler::next_time() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first.first;
}

bool Scheduler::fire_one_due() {
    if (queue_.empty() || queue_.begin()->first.first > now_) return false;
    // Taken out of the queue before the call, so the callback can schedule or cancel events
    // itself.
    auto node = queue_.extract(queue_.begin());
    node.mapped()();
    if (!spare_) {
        node.mapped() = nullptr;
        spare_ = std::move(node);
    }
    return true;
}

}  // namespace sim
