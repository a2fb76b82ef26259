// The emulator's trainer-port action: what `ppm-in` accepts and refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::default_image_with;
using qvtest::EmuRun;
using qvtest::last_channels;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

TEST(EmulatorTrainer, BadPpmInLinesStopTheRunNamingTheLine) {
    // Each row breaks one rule. An empty entry between commas is reported as a bad number, while a
    // trailing comma gets the usage message. The 17 widths are all valid, so only their count can
    // be refused.
    const qvtest::RefusedScript rows[] = {
        {"no argument", "1 ppm-in\n", "line 1: ppm-in: needs CENTRE_US,... or off"},
        {"two arguments", "1 ppm-in 1500 1500\n", "line 1: ppm-in: needs CENTRE_US,... or off"},
        {"not a number", "1 ppm-in 1500,fast\n", "line 1: ppm-in: pulse width 'fast' is not a number"},
        {"empty entry", "1 ppm-in 1500,,1500\n", "line 1: ppm-in: pulse width '' is not a number"},
        {"trailing comma", "1 ppm-in 1500,\n", "line 1: ppm-in: needs CENTRE_US,... or off"},
        {"too short", "1 ppm-in 1500,400\n", "line 1: ppm-in: pulse width 400 is out of range (500 to 2500)"},
        {"too long", "1 ppm-in 3000\n", "line 1: ppm-in: pulse width 3000 is out of range (500 to 2500)"},
        {"fraction", "1 ppm-in 1500.5\n", "line 1: ppm-in: pulse width 1500.5 is not a whole number"},
        {"17 channels", "1 ppm-in 1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500,1500\n",
         "line 1: ppm-in: at most 16 channels"},
    };
    qvtest::expect_refused(rows);
}

TEST(EmulatorTrainer, StreamOnAndOffRunsToANormalPowerOff) {
    TempDir dir;
    // Relative times add up: on at 0.5 s, off at 1.0 s, on again at 1.2 s with two channels
    // instead of eight, and still streaming when the run ends at 2 s. The upper-case line shows
    // that the action and its argument ignore case.
    write_file(dir / "s.txt", "0.5 ppm-in 1500,1100,1900,1500,1500,1500,1500,1500\n+0.5 PPM-IN OFF\n+0.2 ppm-in 1200,1800\n");
    const EmuRun res = run_emu("--headless --until 2 --script " + dir / "s.txt");
    EXPECT_EQ(res.status, 0) << res.out;
}

// The module port is one pin: while the model's trainer input holds it, the
// start and stop of each wired protocol must leave it there.
TEST(EmulatorTrainer, TrainerDrivesTheChannelsWhateverTheWiredProtocol) {
    for (const std::string protocol : {"PPM", "CRSF", "SBUS", "SUMD"}) {
        SCOPED_TRACE(protocol);
        TempDir dir;
        // Ch1 and Ch2 take their only source from PPM1 and PPM2, so stick positions cannot produce
        // the expected values.
        const std::string model = "name=Trainer\n[radio]\nprotocol=" + protocol +
                                  "\nnum_channels=8\n[ppm-in]\nmode=extend\nnum_channels=8\n"
                                  "[channel1]\ntemplate=simple\n[mixer]\nsrc=PPM1\ndest=Ch1\n"
                                  "[channel2]\ntemplate=simple\n[mixer]\nsrc=PPM2\ndest=Ch2\n";
        ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"models/model1.ini", model}}));
        // Around a centre of 1500, 400 us is full travel: 1900 must come out as 10000 and 1100 as
        // -10000. The third pulse feeds no mixer.
        write_file(dir / "s.txt", "0.5 ppm-in 1900,1100,1500\n");
        const EmuRun res = run_emu("--headless --until 1.5 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                                   " --channels-log " + dir / "ch.log");
        ASSERT_EQ(res.status, 0) << res.out;
        // The last record comes about a second after the stream starts, which leaves time for the
        // input to settle.
        const std::vector<long> ch = last_channels(read_file(dir / "ch.log"));
        // Asserted, not expected, because the lines below index the vector. The log has 16 columns
        // although the model uses 8 channels.
        ASSERT_EQ(ch.size(), 16u);
        EXPECT_EQ(ch[0], 10000);
        EXPECT_EQ(ch[1], -10000);
    }
}

}  // namespace
