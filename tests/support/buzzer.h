// Test support: what the buzzer (PA1, TIM2 channel 2) sounds. `buzzer_now`
// reads the timer's registers; `ToneLog` watches the pin and cuts its edges
// into tones, as an ear (or the WAV) would hear them.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/mcu/mcu.h"

namespace qvtest {

constexpr uint32_t kBuzzerClockHz = 14400000;

struct BuzzerState {
    bool on;           // counter running and output enabled
    unsigned hz;       // 14.4 MHz / period register
    uint32_t compare;  // the loudness
};
inline BuzzerState buzzer_now() {
    const sim::Timer& t = sim::mcu().tim2;
    return {t.running() && t.oc_enabled(1), t.arr() ? kBuzzerClockHz / t.arr() : 0, t.ccr(1)};
}

// Rising edges of PA1 grouped into tones: a tone goes on while the edges
// keep their spacing (within 1 %) and ends at a gap or a change of pitch.
class ToneLog {
  public:
    struct Tone {
        sim::Time start, end;  // first and last rising edge
        unsigned hz;
        sim::Time length() const { return end - start; }
    };
    ToneLog() {
        sim::mcu().gpio[0].listen([this](int pin, bool level) {
            if (pin == 1 && level) rising_.push_back(sim::mcu().now());
        });
    }
    std::vector<Tone> tones() const {
        std::vector<Tone> out;
        for (size_t i = 1; i < rising_.size(); ++i) {
            const sim::Time d = rising_[i] - rising_[i - 1];
            const bool same = !out.empty() && out.back().end == rising_[i - 1] &&
                              d * 100 >= period(out.back()) * 99 && d * 100 <= period(out.back()) * 101;
            if (same) {
                out.back().end = rising_[i];
                continue;
            }
            if (d > sim::ms(10)) continue;  // a gap: the next edge starts a tone
            out.push_back({rising_[i - 1], rising_[i], static_cast<unsigned>((1e9 / d) + 0.5)});
        }
        // A change of pitch leaves one odd interval between two tones.
        std::erase_if(out, [](const Tone& t) { return t.length() < 3 * period(t); });
        return out;
    }

    // How often the tones of `notes` (Hz, within 1 %) sound one after another.
    int count(const std::vector<unsigned>& notes) const {
        const std::vector<Tone> t = tones();
        int n = 0;
        for (size_t i = 0; i + notes.size() <= t.size(); ++i) {
            size_t k = 0;
            while (k < notes.size() && near(t[i + k].hz, notes[k])) ++k;
            n += k == notes.size();
        }
        return n;
    }

  private:
    static bool near(unsigned a, unsigned b) { return a * 100 >= b * 99 && a * 100 <= b * 101; }
    static sim::Time period(const Tone& t) { return static_cast<sim::Time>(1e9 / t.hz); }
    std::vector<sim::Time> rising_;
};

}  // namespace qvtest
