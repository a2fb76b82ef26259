// The throttle and pitch curve pages over the shipped template's 5-point
// curves: the points shown, interpolation, the flight modes and the hold.
#include "gui/open_page_fixture.h"
#include "mixer_standard.h"

namespace {

using sim::Button;

// Presses keys on the throttle and pitch curve pages and checks the mixer lines they leave in the
// model. SetUp maps throttle to index 2 and pitch to an index past the output channels, then
// stores three flight-mode lines for each, with a hold line for pitch only. That difference
// decides which modes a page can show. `lines` stores a destination's lines, and `count` reads
// them back to tell whether a page added one.
constexpr u8 kPitch = NUM_OUT_CHANNELS + 2;

class CurvesPage : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        Model.mixer_mode = MIXER_STANDARD;
        mapped_std_channels = MappedSimpleChannels{};
        mapped_std_channels.throttle = 2;
        mapped_std_channels.pitch = kPitch;
        mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
        mapped_std_channels.switches[SWITCHFUNC_HOLD] = INP_HOLD0;
        Model.templates[2] = Model.templates[kPitch] = MIXERTEMPLATE_COMPLEX;
        lines(2, 3, false);
        lines(kPitch, 3, true);
    }
    // n flight-mode lines on `fly` with 5-point curves, and a hold line.
    static void lines(u8 dest, int n, bool hold, u8 fly = INP_FMOD0) {
        Mixer m[4] = {};
        // `hold` counts as 0 or 1 here, so n may be at most 3 with a hold line in the four-entry
        // array.
        for (int i = 0; i < n + hold; ++i) {
            m[i].src = INP_THROTTLE;
            m[i].dest = dest;
            m[i].scalar = 100;
            m[i].curve.type = CURVE_5POINT;
            // The first line has no switch and so serves as the default; line i takes the position
            // i after `fly`.
            m[i].sw = i == 0 ? 0 : static_cast<u8>(fly + i);
            // A straight line from end to end: -100, -50, 0, 50, 100.
            for (int p = 0; p < 5; ++p) m[i].curve.points[p] = static_cast<s8>(-100 + 50 * p);
        }
        // The hold line is the last one, and its inverted source replaces the flight-mode switch
        // set in the loop.
        if (hold) m[n].sw = SRC_INVERT | INP_HOLD0;
        ASSERT_EQ(MIXER_SetMixers(m, n + hold), 1);
    }
    static int count(u8 dest) {
        Mixer m[8];
        return MIXER_GetMixers(dest, m, 8);
    }
};

TEST_F(CurvesPage, FivePointCurvesShowFivePointsAndInterpolateBetweenTheEnds) {
    open(PAGEID_THROCURVES);
    EXPECT_TRUE(qvtest::screen_shows("Normal"));
    EXPECT_EQ(text(2).substr(0, 3), "L  ");
    EXPECT_EQ(text(2).substr(11, 3), "H  ");
    EXPECT_EQ(text(4).substr(5, 3), "M  ");
    EXPECT_EQ(text(8), "");  // no points past the fifth
    Mixer* normal = pagemem.u.mixer_page.cur_mixer;
    ASSERT_NE(normal, nullptr);
    normal->curve.points[0] = 0;
    // UP from the mode select wraps to H, the last point.
    step(Button::Up);
    step(Button::Left);
    EXPECT_EQ(normal->curve.points[4], 99);
    // The inner points are spread between 0 and 99 with fractions dropped: 24.75 gives 24, 49.5
    // gives 49 and 74.25 gives 74.
    const s8 want[5] = {0, 24, 49, 74, 99};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(normal->curve.points[p], want[p]) << p;
}

TEST_F(CurvesPage, PitchModesSkipToHoldAndHoldOffHidesThePoints) {
    mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_GEAR0;  // two positions
    // Stores pitch again with two modes and no hold line, so that the page has to add the third
    // line itself.
    lines(kPitch, 2, false, INP_GEAR0);
    open(PAGEID_PITCURVES);
    step(Button::Right);
    EXPECT_TRUE(qvtest::screen_shows("Idle Up 1"));
    step(Button::Right);
    EXPECT_TRUE(qvtest::screen_shows("Thr hold"));
    EXPECT_FALSE(qvtest::screen_shows("L  "));  // hold off: no points
    step(Button::Down);  // the hold select
    step(Button::Right);
    ASSERT_EQ(count(kPitch), 3);
    EXPECT_TRUE(qvtest::screen_shows("On"));
    Mixer m[3];
    MIXER_GetMixers(kPitch, m, 3);
    EXPECT_EQ(m[2].sw, SRC_INVERT | INP_HOLD0);
    // The new hold line starts with the first point of the normal mode's curve.
    EXPECT_EQ(m[2].curve.points[0], m[0].curve.points[0]);
}

TEST_F(CurvesPage, TheHoldModeCarriedToTheThrottlePageFallsBackAndAddsNoLine) {
    open(PAGEID_PITCURVES);
    // Normal, Idle Up 1, Idle Up 2, then the hold mode.
    step(Button::Right, 3);
    ASSERT_TRUE(qvtest::screen_shows("Thr hold"));
    PAGE_Pop();
    open(PAGEID_THROCURVES);
    EXPECT_TRUE(qvtest::screen_shows("Idle Up 2"));
    // On the pitch page these keys would reach the hold mode and switch it on; here the three
    // throttle lines must stay three.
    step(Button::Right);
    step(Button::Down);
    step(Button::Right);
    EXPECT_EQ(count(2), 3);
}

}  // namespace
