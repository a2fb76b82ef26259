/*
 * Measures the time between falling edges on one pin: short slots collect into a frame, and one
 * longer than kGap closes it.
 */
#include "sim/observers/ppm_decoder.h"

namespace sim {

PpmDecoder::PpmDecoder(GpioPort& port, int pin) {
    port.listen([this, pin](int p, bool level) {
        if (p == pin && !level) falling(mcu().now());
    });
}

void PpmDecoder::falling(Time t) {
    if (!have_edge_) {
        have_edge_ = true;
        prev_edge_ = building_.start = t;
        return;
    }
    const Time slot = t - prev_edge_;
    prev_edge_ = t;
    if (slot <= kGap) {
        // Rounded to the nearest microsecond: 1499600 ns becomes 1500.
        building_.slots_us.push_back(static_cast<uint32_t>((slot + 500) / 1000));
        return;
    }
    // The long final slot: the next frame starts here.
    if (!building_.slots_us.empty()) {
        building_.period = t - building_.start;
        last_ = building_;
        ++frames_;
    }
    building_ = Frame{};
    building_.start = t;
}

}  // namespace sim
