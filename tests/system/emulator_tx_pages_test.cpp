// The transmitter menu's pages and the main menu's about page end to end
// through tazu-emu: taps in a script, the screen dumps and the files the
// firmware saved at power-off.
#include <gtest/gtest.h>

#include <string>

#include "system/page_flow.h"

namespace {

using qvtest::kToTxMenu;
using qvtest::read_file;
using qvtest::taps;
using qvtest::volume_file;

using EmulatorTxPages = qvtest::PageFlow;

// Each setting from its row of the configuration page (the transmitter
// menu's first row) as it shows and as tx.ini stores it.
TEST_F(EmulatorTxPages, SettingsSteppedOnTheConfigurationPageLandInTxIni) {
    const struct {
        const char* name;
        int row;           // DOWN taps from Stick mode
        const char* step;  // the keys that change it
        const char* shown;
        const char* stored;
    } settings[] = {
        {"stick mode", 0, "+0.3 tap RIGHT\n", "Stick mode   [Mode 3  ]", "\nmode=3\n"},
        {"battery alarm", 5, "+0.3 tap RIGHT\n+0.3 tap RIGHT\n", "Batt alarm   [ 6.62V  ]", "\nbatt_alarm=6620\n"},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(qvtest::default_image_with(img_, {}));
        const qvtest::EmuRun r =
            run(std::string(kToTxMenu) + taps("ENTER", 1) + taps("DOWN", s.row) + s.step + "+0.3 screen\n", 10);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(screen(0).find(s.shown), std::string::npos) << screens_;
        EXPECT_NE(file("tx.ini").find(s.stored), std::string::npos) << file("tx.ini");
    }
}

// Every stick and the knob to `percent`, all at once 0.3 s after the line
// before.
std::string all_sticks(int percent) {
    std::string s;
    for (const char* stick : {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H", "AUX2"})
        s += std::string(s.empty() ? "+0.3" : "+0") + " stick " + stick + " " + std::to_string(percent) + "\n";
    return s;
}

// The configuration page's Sticks row opens the calibration.
const std::string kToCalibration = std::string(kToTxMenu) + taps("ENTER", 1) + taps("DOWN", 1) + taps("ENTER", 1);

TEST_F(EmulatorTxPages, CalibrationAtHalfTravelStoresTheRangesOfEachInput) {
    // Centred (the throttle too) and ENTER; to -50 % and +50 %, back, and
    // ENTER twice: each input saw its centre 2048 and 2048 -/+ 800.
    const std::string script = kToCalibration + all_sticks(0) + taps("ENTER", 1) + "+0.3 screen\n" +
                               all_sticks(-50) + all_sticks(50) + all_sticks(0) + taps("ENTER", 1) +
                               "+0.3 screen\n" + taps("ENTER", 1) + "+0.3 screen\n";
    const qvtest::EmuRun r = run(script, 10);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("Move sticks and knobs"), std::string::npos) << screens_;
    EXPECT_NE(screen(1).find("Calibration done."), std::string::npos) << screens_;
    EXPECT_NE(screen(2).find("Configure"), std::string::npos) << screens_;
    const std::string tx = file("tx.ini");
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(tx.find("[calibrate" + std::to_string(n) + "]\n  max=2848\n  min=1248\n  zero=2048\n"),
                  std::string::npos)
            << tx;
}

TEST_F(EmulatorTxPages, CancelledCalibrationLeavesTxIniAsItWas) {
    const std::string before = file("tx.ini");
    const qvtest::EmuRun r =
        run(kToCalibration + "+0.5 screen\n+0.3 stick RIGHT_H 100\n+0.3 tap EXIT\n+0.5 screen\n", 10);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("Center all"), std::string::npos) << screens_;
    EXPECT_NE(screen(1).find("Configure"), std::string::npos) << screens_;
    EXPECT_EQ(file("tx.ini"), before);
}

TEST_F(EmulatorTxPages, ChannelMonitorShowsTheMixerOutputAndTheSticks) {
    // The transmitter menu's second row; RIGHT to the stick view, LEFT back.
    // The plane's Ch1 is the aileron through 30 % expo.
    const qvtest::EmuRun r = run(std::string(kToTxMenu) + taps("DOWN", 1) + taps("ENTER", 1) +
                                     "+0 stick RIGHT_H 50\n+0.5 screen\n" + taps("RIGHT", 1) + "+0.5 screen\n" +
                                     taps("LEFT", 1) + "+0.5 screen\n",
                                 9);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string mixer = screen(0), sticks = screen(1);
    EXPECT_EQ(mixer.substr(0, 24), "Mixer output          ->") << screens_;
    EXPECT_NE(mixer.find("\nCh1      39 Ch2       0 \nCh3    -100 "), std::string::npos) << screens_;
    EXPECT_EQ(sticks.substr(0, 24), "Stick input           <-") << screens_;
    EXPECT_NE(sticks.find("\nAIL      50 ELE       0 \nTHR    -100 RUD       0 \n"), std::string::npos) << screens_;
    EXPECT_EQ(screen(2), mixer);
}

TEST_F(EmulatorTxPages, RangeTestWithAWiredProtocolIsRefusedAndChangesNothing) {
    const std::string before = file("models/model1.ini");
    const qvtest::EmuRun r = run(std::string(kToTxMenu) + taps("DOWN", 3) + taps("ENTER", 2) + "+0.3 screen\n", 10);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screens_.find("Range Test"), std::string::npos) << screens_;
    EXPECT_NE(screens_.find("No range test possible."), std::string::npos) << screens_;
    EXPECT_EQ(file("models/model1.ini"), before);
}

TEST_F(EmulatorTxPages, TheAboutPageShowsTheWholeVersion) {
    // The build's version string, as the generated source holds it.
    const std::string source = read_file(QV_VERSION_CPP);
    const size_t open = source.find("QuorvanelVersion[] = \"") + 22;
    const std::string version = source.substr(open, source.find('"', open) - open);
    ASSERT_GT(version.size(), 19u) << source;
    // The main menu's fourth row.
    const qvtest::EmuRun r = run("4 tap ENTER\n" + taps("DOWN", 3) + taps("ENTER", 1) + "+0.3 screen\n", 6);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string about = screen(0);
    EXPECT_EQ(about.substr(0, 24), "About Quorvanel         ") << about;
    EXPECT_NE(about.find("\nQuorvanel FW version:"), std::string::npos) << about;
    // From line 5 on, 24 characters a line.
    std::string shown;
    for (size_t line = 5; line < 8; ++line) shown += about.substr(line * 25, 24);
    EXPECT_EQ(shown.substr(0, version.size()), version) << about;
}

}  // namespace
