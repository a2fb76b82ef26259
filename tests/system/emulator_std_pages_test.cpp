// The standard mixer pages end to end through tazu-emu, over the shipped
// helicopter made model 1: taps in a script, the screens, the channel log and
// the model file the firmware saved at power-off.
#include <gtest/gtest.h>

#include <string>

#include "system/page_flow.h"

namespace {

using qvtest::kToModelMenu;
using qvtest::taps;

// Model menu, then its row `row` (1 is model setup; in standard mode 2 is
// Reverse, 4 Subtrim, 5 Travel adjust, 7 Pitch curves, 8 Throttle hold).
std::string to_page(int row) { return std::string(kToModelMenu) + taps("DOWN", row - 1) + taps("ENTER", 1); }

// Held EXIT returns to the main page.
constexpr const char* kHome = "+0.3 press EXIT\n+1.2 release EXIT\n";

// The part of a model file from `[name]` up to the next section other than
// one of its mixer lines.
std::string section(const std::string& model, const std::string& name) {
    const size_t at = model.find("[" + name + "]\n");
    if (at == std::string::npos) return "";
    size_t end = model.find("\n[", at + 1);
    while (end != std::string::npos && model.compare(end + 1, 8, "[mixer]\n") == 0) end = model.find("\n[", end + 1);
    return model.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

class EmulatorStdPages : public qvtest::PageFlow {
  protected:
    void SetUp() override {
        PageFlow::SetUp();
        if (IsSkipped()) return;
        put_heli();
    }
};

TEST_F(EmulatorStdPages, ReverseFlipsChannel3AndIsSaved) {
    const qvtest::EmuRun r =
        run(to_page(2) + taps("DOWN", 2) + "+0.3 log before\n+0.3 tap RIGHT\n+0.5 log after\n+0.3 screen\n", 8);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("3-THR    [Reversed  ]"), std::string::npos) << screens_;
    EXPECT_NE(section(file("models/model1.ini"), "channel3").find("reverse=1\n"), std::string::npos)
        << file("models/model1.ini");
    // Ch3 is the throttle, at its low end: low, then high.
    EXPECT_LT(channel_after("before", 3), -5000);
    EXPECT_GT(channel_after("after", 3), 5000);
}

TEST_F(EmulatorStdPages, AStandardModelLoadedAndBrowsedWithoutAnEditKeepsItsFile) {
    // The first run stores the model as the firmware writes it (PPM adds
    // its option defaults); the second opens every standard page and leaves
    // each without a key that edits.
    ASSERT_EQ(run("", 2).status, 0);
    const std::string saved = file("models/model1.ini");
    ASSERT_NE(saved.find("mixermode=Standard\n"), std::string::npos) << saved;
    std::string script = std::string(kToModelMenu);
    for (int page = 0; page < 11; ++page)
        script += taps("DOWN", 1) + taps("ENTER", 1) + "+0.3 screen\n" + taps("EXIT", 1);
    const qvtest::EmuRun r = run(script, 18);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(10).find("Press ENT to change"), std::string::npos) << screens_;  // the last: switch assignment
    EXPECT_EQ(file("models/model1.ini"), saved);
}

TEST_F(EmulatorStdPages, PitchHoldSwitchedOffStaysOffAfterAPowerCycle) {
    // The mode select up to Thr hold, then its hold select: On to Off.
    const std::string to_hold = to_page(7) + taps("RIGHT", 3) + taps("DOWN", 1);
    ASSERT_EQ(run(to_hold + taps("LEFT", 1) + "+0.3 screen\n", 9).status, 0);
    EXPECT_NE(screen(0).find("Thr hold   [0ff ]"), std::string::npos) << screens_;
    const std::string saved = file("models/model1.ini");
    const std::string pitch = section(saved, "virtchan3");
    EXPECT_EQ(pitch.find("HOLD"), std::string::npos) << pitch;
    // Idle Up 2 kept its own line and curve.
    EXPECT_NE(pitch.find("switch=FMODE2\ncurvetype=5point\npoints=-100,-50,0,50,100\n"), std::string::npos) << pitch;

    const qvtest::EmuRun r = run(to_hold + "+0.3 screen\n", 9);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("Thr hold   [0ff ]"), std::string::npos) << screens_;
    EXPECT_EQ(screen(0).find("L  "), std::string::npos) << screens_;  // no curve without a hold line
    EXPECT_EQ(file("models/model1.ini"), saved);
}

TEST_F(EmulatorStdPages, SubtrimAndTravelChangeTheRudderOutputAndTheFile) {
    // Subtrim of 4-RUD up 0.5 %, then its up travel from 100 to 105.
    const std::string script = to_page(4) + taps("DOWN", 3) + taps("RIGHT", 5) + taps("EXIT", 1) + taps("DOWN", 1) +
                               taps("ENTER", 1) + taps("DOWN", 7) + taps("RIGHT", 5) + "+0.3 screen\n" +
                               "+0.3 stick LEFT_H 100\n+0.3 log right\n+0.3 stick LEFT_H -100\n+0.3 log left\n"
                               "+0.3 stick LEFT_H 0\n+0.3 log centre\n";
    const qvtest::EmuRun r = run(script, 16);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("4-RUD    -100   [~105 ]"), std::string::npos) << screens_;  // '+' has no glyph
    EXPECT_EQ(channel_after("right", 4), 10550);
    EXPECT_EQ(channel_after("left", 4), -9950);
    EXPECT_EQ(channel_after("centre", 4), 50);
    const std::string rudder = section(file("models/model1.ini"), "channel4");
    EXPECT_NE(rudder.find("scalar=105\n"), std::string::npos) << rudder;
    EXPECT_NE(rudder.find("subtrim=5\n"), std::string::npos) << rudder;
}

TEST_F(EmulatorStdPages, ThrottleHoldHoldsChannel3WhateverTheStick) {
    // The page opens with nothing selected: DOWN selects Thr hold; Off and
    // On again keep the hold position, which then steps from -110 to -100.
    std::string script =
        to_page(8) + taps("DOWN", 1) + taps("LEFT", 1) + taps("RIGHT", 1) + taps("DOWN", 1) + taps("RIGHT", 10) +
        "+0.3 screen\n" + kHome + "+0.3 switch HOLD 1\n";
    const int sticks[] = {-100, 0, 100};
    for (int s : sticks)
        script += "+0.3 stick LEFT_V " + std::to_string(s) + "\n+0.3 log held " + std::to_string(s) + "\n";
    script += "+0.3 switch HOLD 0\n+0.3 log free\n";
    const qvtest::EmuRun r = run(script, 16);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("Thr hold        0n      \nHold position  [-100  ]"), std::string::npos) << screens_;
    for (int s : sticks) EXPECT_EQ(channel_after("held " + std::to_string(s), 3), -10000) << s;
    EXPECT_EQ(channel_after("free", 3), 10000);
    const std::string throttle = section(file("models/model1.ini"), "channel3");
    EXPECT_NE(throttle.find("safetysw=!HOLD0\nsafetyval=-100\n"), std::string::npos) << throttle;
}

TEST_F(EmulatorStdPages, TheHelicopterTemplateKeepsChannel3OnTheThrottle) {
    // Model setup's file row to Template..., the first template; then the
    // throttle through its Normal curve -100, -40, 0, 40, 100.
    put("models/model1.ini", qvtest::volume_file(QV_DEFAULT_IMAGE, "models/model1.ini"));  // the PPM plane
    std::string script = to_page(1) + taps("RIGHT", 2) + taps("ENTER", 2) + "+0.3 screen\n" + kHome;
    const struct {
        int stick;
        long ch3;
    } curve[] = {{-100, -10000}, {0, 0}, {50, 4000}, {100, 10000}};
    for (const auto& c : curve)
        script += "+0.3 stick LEFT_V " + std::to_string(c.stick) + "\n+0.3 log thr " + std::to_string(c.stick) + "\n";
    const qvtest::EmuRun r = run(script, 12);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(screen(0).find("Mixer GUI     Standard"), std::string::npos) << screens_;
    for (const auto& c : curve) EXPECT_EQ(channel_after("thr " + std::to_string(c.stick), 3), c.ch3) << c.stick;
    const std::string model = file("models/model1.ini");
    EXPECT_NE(model.find("mixermode=Standard\n"), std::string::npos) << model;
    // The gyro lines stayed on Ch5.
    EXPECT_NE(section(model, "channel5").find("switch=MIX1\nscalar=50\n"), std::string::npos) << model;
    EXPECT_EQ(section(model, "channel3").find("dest=Ch5"), std::string::npos) << model;
}

}  // namespace
