// A trainer transmitter plugged into the module port: a PPM pulse train
// driven onto one pin. Each channel is the time between two rising edges;
// a frame of n channels has n + 1 pulses, then the line rests until the
// next frame.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/mcu/gpio.h"
#include "sim/mcu/scheduler.h"

namespace sim {

class PpmSource {
  public:
    static constexpr Time kPulse = us(400);     // high time of each pulse
    static constexpr Time kMinGap = us(4000);   // rest after the last pulse, at least

    PpmSource(Scheduler& s, GpioPort& port, int pin) : sched_(s), port_(port), pin_(pin) {}
    PpmSource(const PpmSource&) = delete;

    // Starts (or changes) the stream; a change takes effect at the next frame.
    // A frame lasts `frame`, or longer when the channels need more room.
    void set_channels(std::vector<uint16_t> widths_us, Time frame = us(22500));
    // Ends the stream and releases the pin.
    void stop();
    bool running() const { return running_; }
    uint64_t frames() const { return frames_; }

  private:
    void start_frame();
    void pulse(size_t edge);
    Scheduler& sched_;
    GpioPort& port_;
    int pin_;
    std::vector<uint16_t> next_widths_, widths_;
    Time next_frame_len_ = 0, frame_len_ = 0;
    Time frame_start_ = 0;
    bool running_ = false;
    uint64_t frames_ = 0;
    Scheduler::Handle rise_, fall_;
};

}  // namespace sim
