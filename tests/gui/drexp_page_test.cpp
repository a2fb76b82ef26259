// The dual-rate and expo page: one row per switch position, rate and expo
// written into that position's line, and lines that do not fit refused.
#include "gui/open_page_fixture.h"
#include "mixer_standard.h"

namespace {

using sim::Button;

// Drives the dual-rate and expo page over two aileron and two elevator lines, one for each
// position of a two-position switch. The rudder is mapped but gets no lines, and so serves as the
// function that cannot be shown. Tests press keys, then read the aileron lines back from the mixer
// with `line` or look for the rates on the screen. Rates differ between the functions, so a
// percentage tells whose lines are shown.
constexpr u8 kVirtAile = NUM_OUT_CHANNELS;

class DrExpPage : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        Model.mixer_mode = MIXER_STANDARD;
        mapped_std_channels = MappedSimpleChannels{};
        mapped_std_channels.aile = kVirtAile;
        mapped_std_channels.elev = kVirtAile + 1;
        mapped_std_channels.rudd = 3;
        // The three functions share one switch, so each needs the same number of lines.
        for (int f = SWITCHFUNC_DREXP_AIL; f <= SWITCHFUNC_DREXP_RUD; ++f) mapped_std_channels.switches[f] = INP_AIL_DR0;
        Model.templates[kVirtAile] = MIXERTEMPLATE_EXPO_DR;
        Mixer m[2] = {};
        for (int i = 0; i < 2; ++i) {
            m[i].src = INP_AILERON;
            m[i].dest = kVirtAile;
            // Rates of 100 and 80 percent.
            m[i].scalar = static_cast<s8>(100 - 20 * i);
            m[i].curve.type = CURVE_EXPO;
            // The first line has no switch and is the default; the second applies at the switch's
            // other position.
            m[i].sw = i ? INP_AIL_DR1 : 0;
        }
        ASSERT_EQ(MIXER_SetMixers(m, 2), 1);
        // The array is used again: curve type and switches carry over, and only source,
        // destination and rate change, to 70 and 60 percent.
        for (int i = 0; i < 2; ++i) {
            m[i].src = INP_ELEVATOR;
            m[i].dest = kVirtAile + 1;
            m[i].scalar = static_cast<s8>(70 - 10 * i);
        }
        Model.templates[kVirtAile + 1] = MIXERTEMPLATE_EXPO_DR;
        ASSERT_EQ(MIXER_SetMixers(m, 2), 1);
    }
    // Reads the stored lines afresh on each call, so it sees what the page has written; i must be
    // 0 or 1, the lines SetUp stored.
    static Mixer line(int i) {
        Mixer m[4];
        MIXER_GetMixers(kVirtAile, m, 4);
        return m[i];
    }
};

TEST_F(DrExpPage, RateAndExpoOfEachSwitchPosition) {
    open(PAGEID_DREXP);
    EXPECT_TRUE(qvtest::screen_shows("AIL"));
    EXPECT_TRUE(qvtest::screen_shows("Normal"));
    EXPECT_TRUE(qvtest::screen_shows("Idle Up 1"));
    EXPECT_TRUE(qvtest::screen_shows("80%"));
    EXPECT_TRUE(qvtest::screen_shows("LIN"));
    step(Button::Down, 2);  // the type, then the first rate
    step(Button::Right);
    // One press is one percent, and the rate may pass 100.
    EXPECT_EQ(line(0).scalar, 101);
    step(Button::Down);  // its expo
    step(Button::Left, 2);
    // An expo curve keeps its value in both points, so they must move together: two presses take 0
    // to -2.
    EXPECT_EQ(line(0).curve.points[0], -2);
    EXPECT_EQ(line(0).curve.points[1], -2);
    // Editing the first position must leave the second one's line alone.
    EXPECT_EQ(line(1).scalar, 80);
}

TEST_F(DrExpPage, TheFunctionSelectShowsTheOtherFunctionsLinesAndStaysSelected) {
    open(PAGEID_DREXP);
    step(Button::Down);
    step(Button::Right);
    EXPECT_EQ(text(0), "[ELE  ]") << "still selected";
    EXPECT_TRUE(qvtest::screen_shows("70%"));
    EXPECT_TRUE(qvtest::screen_shows("60%"));
    EXPECT_FALSE(qvtest::screen_shows("80%"));
    step(Button::Right);
    EXPECT_EQ(text(1), qvtest::glyphs("Invalid model ini!")) << "no rudder lines: the page is built again";
    EXPECT_FALSE(qvtest::screen_shows("RUD"));
}

TEST_F(DrExpPage, LinesThatDoNotFitTheSwitchAreRefused) {
    mapped_std_channels.switches[SWITCHFUNC_DREXP_AIL] = INP_FMOD0;  // three positions, two lines
    open(PAGEID_DREXP);
    EXPECT_EQ(text(1), qvtest::glyphs("Invalid model ini!"));
    EXPECT_FALSE(qvtest::screen_shows("AIL"));
}

}  // namespace
