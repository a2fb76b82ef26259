/*
 * Drives a PPM train through scheduled edges: start_frame() latches the pending widths, and
 * pulse() chains from one rising edge to the next until the frame is done. Changes wait in
 * next_widths_, so a running frame is never altered midway.
 */
#include "sim/peers/ppm_source.h"

#include <algorithm>
#include <numeric>

namespace sim {

void PpmSource::set_channels(std::vector<uint16_t> widths_us, Time frame) {
    next_widths_ = std::move(widths_us);
    next_frame_len_ = frame;
    if (running_) return;
    running_ = true;
    port_.drive(pin_, false);
    frame_start_ = sched_.now();
    start_frame();
}

void PpmSource::stop() {
    running_ = false;
    sched_.cancel(rise_);
    sched_.cancel(fall_);
    port_.release(pin_);
}

void PpmSource::start_frame() {
    widths_ = next_widths_;
    frame_len_ = next_frame_len_;
    ++frames_;
    pulse(0);
}

// Edge `edge` of the current frame rises now; schedules the next one, or the
// next frame after the last.
void PpmSource::pulse(size_t edge) {
    port_.drive(pin_, true);
    fall_ = sched_.at(sched_.now() + kPulse, [this] {
        // The event has fired, so the handle is cleared and stop() cancels just what is still
        // pending.
        fall_ = Scheduler::Handle{};
        port_.drive(pin_, false);
    });
    if (edge < widths_.size()) {
        rise_ = sched_.at(sched_.now() + us(widths_[edge]), [this, edge] {
            rise_ = Scheduler::Handle{};
            pulse(edge + 1);
        });
        return;
    }
    const Time used = us(std::accumulate(widths_.begin(), widths_.end(), uint64_t{0}));
    // Channels totalling 12000 us fit a 22500 us frame; 20000 us would stretch it to 24000.
    const Time len = std::max(frame_len_, used + kMinGap);
    // Counted from the frame's start, since now is already the last pulse's rise.
    frame_start_ += len;
    rise_ = sched_.at(frame_start_, [this] {
        rise_ = Scheduler::Handle{};
        start_frame();
    });
}

}  // namespace sim
