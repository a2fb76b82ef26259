// The buzzer's tones out of a recording of PA1: rising-edge times (from a
// tazu-emu --audio WAV or a VCD trace) cut into tones of steady pitch.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qvtest {

struct Tone {
    double hz, seconds;
    double start = 0;  // s into the recording
};

// Rising-edge times (s) cut into tones where the spacing changes by over 3 %
// (the WAV's samples quantise it) or pauses; a tone is kept when it lasts a
// few periods, its pitch the mean over its periods.
inline std::vector<Tone> tones_of(const std::vector<double>& rises) {
    std::vector<Tone> out;
    double start = 0, last = 0;
    int periods = 0;
    auto mean = [&] { return periods ? (last - start) / periods : 0.0; };
    auto close = [&] {
        if (periods > 3) out.push_back({1 / mean(), last - start, start});
    };
    for (size_t i = 1; i < rises.size(); ++i) {
        const double d = rises[i] - rises[i - 1];
        if (periods && rises[i - 1] == last && d > mean() * 0.97 && d < mean() * 1.03) {
            last = rises[i];
            ++periods;
            continue;
        }
        close();
        start = rises[i - 1];
        last = rises[i];
        periods = d < 0.01 ? 1 : 0;
    }
    close();
    return out;
}

// The times (s) a --audio WAV (48 kHz, 16-bit mono after its 44-byte header)
// crosses half level upwards.
inline std::vector<double> wav_rises(const std::string& wav) {
    std::vector<double> rises;
    const size_t samples = wav.size() > 44 ? (wav.size() - 44) / 2 : 0;
    int16_t prev = 0;
    for (size_t i = 0; i < samples; ++i) {
        int16_t s;
        std::memcpy(&s, wav.data() + 44 + 2 * i, 2);
        if (prev < 16384 && s >= 16384) rises.push_back(static_cast<double>(i) / 48000.0);
        prev = s;
    }
    return rises;
}

}  // namespace qvtest
