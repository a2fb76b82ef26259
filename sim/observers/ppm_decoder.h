// Reads a PPM pulse train back from a pin: slot widths from one falling edge
// to the next (the notch is constant, so either polarity gives the slots),
// a frame ending at the first slot longer than any channel's.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/mcu/mcu.h"

namespace sim {

class PpmDecoder {
  public:
    struct Frame {
        Time start = 0;
        Time period = 0;                // from the previous frame's start
        std::vector<uint32_t> slots_us;  // the channel slots
    };
    static constexpr Time kGap = us(4000);

    PpmDecoder(GpioPort& port, int pin);
    // The last complete frame; empty slots before the first one.
    const Frame& last() const { return last_; }
    uint64_t frames() const { return frames_; }

  private:
    void falling(Time t);
    Time prev_edge_ = 0;
    bool have_edge_ = false;
    Frame building_, last_;
    uint64_t frames_ = 0;
};

}  // namespace sim
