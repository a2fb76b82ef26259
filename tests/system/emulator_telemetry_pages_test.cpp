// The telemetry pages end to end through tazu-emu with a Radiolink model and
// the simulated receiver: an alarm set up on the configuration page, the
// receiver's values on the monitor, and the alarm tune once a value crosses.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"
#include "support/tones.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

constexpr double kTelemAlarmHz = 1396;  // f2, the first note of every telem_alarm tune
constexpr double kCrossing = 13.0;      // s: the receiver's RSSI drops under the limit

// Model menu, its fourth row (Telemetry config). Alarm 1: "<=" first, so no
// step on the way meets the condition; then RSSI, then the limit 5.
constexpr const char* kSetAlarm =
    "4 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap ENTER\n"
    "+0.3 tap DOWN\n+0.3 tap LEFT\n+0.3 tap UP\n+0.3 tap RIGHT\n+0.3 tap DOWN\n+0.3 tap DOWN\n"
    "+0.3 tap RIGHT\n+0.3 tap RIGHT\n+0.3 tap RIGHT\n+0.3 tap RIGHT\n+0.3 tap RIGHT\n+0.3 screen\n";
// Back to the main menu, the transmitter menu, its third row (Telemetry monitor).
constexpr const char* kToMonitor =
    "+0.3 tap EXIT\n+0.3 tap EXIT\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap ENTER\n"
    "+1 screen\n";

TEST(EmulatorTelemetryPages, WithRadiolinkTheMonitorShowsTheReceiversValuesAndAnAlarmSounds) {
    TempDir dir;
    ASSERT_TRUE(qvtest::default_image_with(dir / "tazu.img",
                                           {{"models/model1.ini", "name=Radiolink\n[radio]\nprotocol=Radiolink\n"}}));
    write_file(dir / "run.txt", std::string("0 receiver bind\n0.5 receiver telemetry rssi=90 volt1=60 volt2=120\n") +
                                    kSetAlarm + kToMonitor + std::to_string(kCrossing) +
                                    " receiver telemetry rssi=3 volt1=60 volt2=120\n+2 screen\n");
    const qvtest::EmuRun r = run_emu("--headless --until 16 --receiver radiolink --image " + dir / "tazu.img" +
                                     " --script " + dir / "run.txt" + " --screen " + dir / "screen.txt" +
                                     " --audio " + dir / "a.wav");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("1 RSSI     <= <5d      >"), std::string::npos) << screen;
    // RSSI as sent, volt1 doubled by the transmitter (120: 1.20V), volt2 as sent.
    const size_t before = screen.find("  Misc   Bat    Signl ->\n1 90d    1.20V    ");
    ASSERT_NE(before, std::string::npos) << screen;
    EXPECT_NE(screen.find("\n2        1.20V    ", before), std::string::npos) << screen;
    const size_t after = screen.find("@ 15.", before);
    ASSERT_NE(after, std::string::npos) << screen;
    // In alarm: shown, and negative one refresh in four.
    EXPECT_TRUE(screen.find("\n1 3d ", after) != std::string::npos || screen.find("\n1 ]3d ", after) != std::string::npos)
        << screen;

    // The alarm tune starts within a second of the crossing, and not before it.
    int before_crossing = 0, after_crossing = 0;
    for (const qvtest::Tone& t : qvtest::tones_of(qvtest::wav_rises(read_file(dir / "a.wav")))) {
        if (t.hz < kTelemAlarmHz * 0.99 || t.hz > kTelemAlarmHz * 1.01) continue;
        if (t.start < kCrossing) ++before_crossing;
        else if (t.start < kCrossing + 1) ++after_crossing;
    }
    EXPECT_EQ(before_crossing, 0);
    EXPECT_EQ(after_crossing, 1);
}

}  // namespace
