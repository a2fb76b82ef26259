/*
 * Carries packets between radios: transmit() marks overlaps on a frequency and schedules deliver()
 * for the packet's end, when the collision result is final. Delivery then offers the packet to
 * each joined radio except its sender.
 */
#include "sim/peers/air.h"

#include <algorithm>

namespace sim {

void Air::leave(AirRadio& r) { radios_.erase(std::remove(radios_.begin(), radios_.end(), &r), radios_.end()); }

void Air::transmit(const AirPacket& p, const AirRadio* sender) {
    observers_(p);
    // Packets that ended before this one began were delivered and can no
    // longer collide.
    while (!flying_.empty() && flying_.front().p.end < p.start) flying_.pop_front();
    InFlight f{next_id_++, p, sender};
    for (InFlight& other : flying_) {
        // Both comparisons are strict, so a packet starting exactly when another ends does not
        // collide.
        if (other.p.tuning.freq_hz == p.tuning.freq_hz && other.p.end > p.start && other.p.start < p.end)
            other.collided = f.collided = true;
    }
    flying_.push_back(std::move(f));
    const size_t id = flying_.back().id;
    sched_.at(p.end, [this, id] { deliver(id); });
}

bool Air::lost() {
    if (loss_percent_ == 0) return false;
    // xorshift64*: the same run loses the same packets.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return (rng_ * 0x2545F4914F6CDD1Dull >> 33) % 100 < loss_percent_;
}

void Air::deliver(size_t id) {
    auto it = std::find_if(flying_.begin(), flying_.end(), [id](const InFlight& f) { return f.id == id; });
    if (it == flying_.end()) return;
    // A copy, so the packet stays valid if a radio transmits from hear() and changes the queue.
    const InFlight f = *it;
    if (f.collided) return;
    for (AirRadio* r : std::vector<AirRadio*>(radios_)) {
        Tuning t;
        Time since = 0;
        if (r == f.sender || !r->listening(t, since)) continue;
        if (since > f.p.start || !(t == f.p.tuning)) continue;
        // Drawn last and per radio, so one radio can lose a packet that another hears.
        if (lost()) continue;
        r->hear(f.p);
    }
}

}  // namespace sim
