// The buzzer from outside: the start-up tune in tazu-emu's --audio WAV and on
// PA1 in its --vcd trace, with the WAV's header sizes right after --until.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/tones.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::Tone;
using qvtest::tones_of;

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The start-up tune of the default volume: c1 e1 g1 c2, 100 ms each but the last, 200 ms.
// `quantum`: how far the edge times may be off (the WAV's sample period, each end).
void expect_startup_tune(const std::vector<Tone>& t, double quantum) {
    const Tone want[] = {{524, 0.1}, {660, 0.1}, {784, 0.1}, {1048, 0.2}};
    ASSERT_GE(t.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(t[i].hz, want[i].hz, want[i].hz * 0.005);
        // A tone is measured from its first rising edge to its last, so it
        // reads short by up to two of its periods, by the phase at which the
        // free-running output meets the note change.
        EXPECT_NEAR(t[i].seconds, want[i].seconds, std::max(0.003, 2.0 / want[i].hz) + 2 * quantum);
    }
}

TEST(EmulatorSound, StartupTuneInTheWavAndOnPa1) {
    TempDir dir;
    const qvtest::EmuRun r =
        run_emu("--headless --until 1.5 --audio " + dir / "a.wav" + " --vcd " + dir / "t.vcd");
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string wav = read_file(dir / "a.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 24), 48000u);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
    EXPECT_GT((wav.size() - 44) / 2, 1.5 * 48000);  // power-off runs on past --until
    expect_startup_tune(tones_of(qvtest::wav_rises(wav)), 1 / 48000.0);

    const std::string vcd = read_file(dir / "t.vcd");
    const size_t var = vcd.find(" PA1 $end");
    ASSERT_NE(var, std::string::npos);
    const size_t code_at = vcd.rfind(' ', var - 1) + 1;
    const std::string rise = "1" + vcd.substr(code_at, var - code_at);
    EXPECT_NE(vcd.find(" PD2 $end"), std::string::npos);
    std::istringstream in(vcd);
    std::vector<double> edges;
    double t = 0;
    for (std::string line; std::getline(in, line);) {
        if (line[0] == '#') t = std::stod(line.substr(1)) / 1e9;
        else if (line == rise) edges.push_back(t);
    }
    expect_startup_tune(tones_of(edges), 0);
}

}  // namespace
