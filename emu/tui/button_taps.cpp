/*
 * Turns key strokes into timed button presses on the board. stroke() extends a tap it still holds
 * or queues a new one, next() presses the front of the queue once nothing is down and the gap is
 * over, and release() starts that gap and calls next() again, so the queue drains through
 * scheduler events.
 */
#include "button_taps.h"

#include <algorithm>

#include "sim/board/board.h"

namespace emu::tui {
namespace {
sim::Scheduler& queue() { return sim::mcu().sched; }
}  // namespace

void ButtonTaps::stroke(sim::Button b, sim::Time came) {
    std::optional<sim::Time>& last = last_stroke_[static_cast<int>(b)];
    const bool repeat = last && came - *last < kRepeatWithin;
    last = came;
    // A repeat that comes after its tap was released finds nothing to extend and is queued as a
    // new tap.
    if (Tap* t = repeat ? latest(b) : nullptr) {
        t->hold_until = queue().now() + kRepeatHold;
        if (down_ && t == &*down_) schedule_release();
        return;
    }
    if (waiting_.size() >= kMaxWaiting) return;
    waiting_.push_back({b});
    next();
}

// The tap of `b` that a repeat extends: the one pressed now or the last waiting.
ButtonTaps::Tap* ButtonTaps::latest(sim::Button b) {
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (it->button == b) return &*it;
    return down_ && down_->button == b ? &*down_ : nullptr;
}

void ButtonTaps::next() {
    if (down_ || waiting_.empty() || start_ev_.armed()) return;
    const sim::Time now = queue().now();
    if (now < free_at_) {
        start_ev_ = queue().at(free_at_, [this] {
            start_ev_ = {};
            next();
        });
        return;
    }
    down_ = waiting_.front();
    waiting_.pop_front();
    down_->pressed_at = now;
    sim::board().press(down_->button);
    schedule_release();
}

void ButtonTaps::schedule_release() {
    queue().cancel(release_ev_);
    // A press at 1000 ms ends at 1050; a repeat handled at 1040 moves that to 1140.
    const sim::Time at = std::max({down_->pressed_at + kPress, down_->hold_until, queue().now()});
    release_ev_ = queue().at(at, [this] {
        release_ev_ = {};
        release();
    });
}

void ButtonTaps::release() {
    sim::board().release(down_->button);
    down_.reset();
    free_at_ = queue().now() + kGap;
    next();
}

}  // namespace emu::tui
