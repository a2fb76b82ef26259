// The --audio observer: a WAV recording of a pin (the buzzer, PA1), 48 kHz,
// 16-bit mono. Each sample is the pin's level averaged over its interval
// (0 low, 32767 high), so an idle output is silence. The header's sizes are
// filled in by finish(); until then they claim an open-ended stream.
#pragma once
#include <cstdint>
#include <cstdio>

#include "sim/mcu/mcu.h"

namespace sim {

class WavRecorder {
  public:
    static constexpr uint32_t kRate = 48000;
    WavRecorder(Mcu& m, int port, int pin, std::FILE* out);
    // Writes the samples up to now and the final header sizes.
    void finish();
    uint64_t samples() const { return written_; }

  private:
    void advance(Time t);
    void write_header(uint32_t data_bytes);
    Time boundary(uint64_t k) const;
    Mcu& mcu_;
    std::FILE* out_;
    bool level_ = false;
    Time last_ = 0;        // time the level was last accounted for
    Time high_ns_ = 0;     // high time inside the open sample
    uint64_t written_ = 0;
};

}  // namespace sim
