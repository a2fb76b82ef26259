// The template editor and its curve editor, through the keys as a pilot
// uses them: the layouts and their field rules, what Save stores (and what
// it refuses), and edits that survive the pages stacked over the editor.
#include <vector>

#include "gui/golden.h"
#include "gui/open_page_fixture.h"
#include "gui/page_volume.h"
#include "music.h"
#include "protocol/protocol.h"
#include "support/mixer_lines.h"
#include "support/controls.h"
#include "target/drivers/input/switch.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

using qvtest::mixer_line;
using sim::Button;

constexpr u8 kDest = 1;  // the channel edited: Ch2


class MixTemplate : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        CurrentProtocolChannelMap = nullptr;
        Model.num_channels = 4;
        Model.type = MODELTYPE_PLANE;
        Transmitter.mode = MODE_1;
        for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
        open(PAGEID_MODELMNU);
    }
    static void use(u8 tmpl, std::vector<Mixer> lines) {
        Model.templates[kDest] = tmpl;
        ASSERT_EQ(MIXER_SetMixers(lines.data(), static_cast<int>(lines.size())), 1);
    }
    static void edit() {
        PAGE_PushByID(PAGEID_MIXTEMPL, kDest);
        GUI_RefreshScreen();
    }
    static advmixcfg_obj& o() { return gui_objs.u.advmixcfg; }
    static mixer_page& mp() { return pagemem.u.mixer_page; }
    // The value field of row i (0 is the line under the header).
    static void select_row(int i) {
        GUI_SetSelected(&o().value[i].header);
        GUI_RefreshScreen();
    }
    static void save() {
        GUI_SetSelected(&o().save.header);
        step(Button::Enter);
    }
    static std::vector<Mixer> stored() {
        Mixer m[NUM_MIXERS];
        const int n = MIXER_GetMixers(kDest, m, NUM_MIXERS);
        return {m, m + n};
    }
};

using GoldenMixTemplate = MixTemplate;

// Ch2 in each layout, and the curve editor of a point curve and of an expo.
TEST_F(GoldenMixTemplate, EachLayoutAndTheCurveEditor) {
    use(MIXERTEMPLATE_SIMPLE, {mixer_line(INP_ELEVATOR, kDest, 80, 0, 20)});
    edit();
    qvtest::check_golden("mixtempl_simple");
    PAGE_Pop();
    use(MIXERTEMPLATE_EXPO_DR, {mixer_line(INP_ELEVATOR, kDest, 100, 0, 30), mixer_line(INP_ELEVATOR, kDest, 70, INP_AIL_DR1, 20)});
    edit();
    qvtest::check_golden("mixtempl_expo_dr");
    PAGE_Pop();
    Mixer pts = mixer_line(INP_THROTTLE, kDest, 100, INP_GEAR1);
    pts.curve.type = CURVE_5POINT;
    for (int p = 0; p < 5; ++p) pts.curve.points[p] = static_cast<s8>(-100 + 50 * p);
    use(MIXERTEMPLATE_COMPLEX, {mixer_line(INP_ELEVATOR, kDest, 100), pts});
    edit();
    step(Button::Down, 3);  // the Page row
    step(Button::Right);
    qvtest::check_golden("mixtempl_complex");
    step(Button::Down, 4);  // the Curve row: 5 Point
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    qvtest::check_golden("curve_points");
    PAGE_Pop();
    PAGE_Pop();
    edit();
    step(Button::Down, 7);  // the Curve row: EXPO 0
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    qvtest::check_golden("curve_expo");
}

TEST_F(MixTemplate, TemplateNoneShowsNoSourceAndLeavesNoLines) {
    use(MIXERTEMPLATE_SIMPLE, {mixer_line(INP_ELEVATOR, kDest, 100)});
    edit();
    step(Button::Left);  // Simple -> None
    EXPECT_FALSE(qvtest::screen_shows("Src"));
    EXPECT_EQ(text(1), "");
    save();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    EXPECT_EQ(Model.templates[kDest], MIXERTEMPLATE_NONE);
    EXPECT_TRUE(stored().empty());
}

TEST_F(MixTemplate, SimpleSavesOneReplaceLineWithoutASwitch) {
    Mixer m = mixer_line(INP_ELEVATOR, kDest, 100, INP_GEAR1);
    m.flags = MUX_ADD;
    use(MIXERTEMPLATE_COMPLEX, {m, mixer_line(INP_RUDDER, kDest, 50)});
    edit();
    step(Button::Left, 2);  // Complex -> Simple
    select_row(2);          // Scale
    step(Button::Left, 50);
    save();
    const std::vector<Mixer> s = stored();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].scalar, 50);
    EXPECT_EQ(s[0].sw, 0);
    EXPECT_EQ(s[0].flags & MIXER_MUX_MASK, MUX_REPLACE);
    EXPECT_TRUE(s[0].flags & MIXER_APPLY_TRIM);
}

// Switch1 set, both rates linked: two lines with the same curve, and the
// pass takes the mid rate's scale while the switch is on.
TEST_F(MixTemplate, LinkedMidRateSavesTheHighRateCurveAndWinsWhileItsSwitchIsOn) {
    use(MIXERTEMPLATE_EXPO_DR, {mixer_line(INP_ELEVATOR, kDest, 100, 0, 30)});
    edit();
    select_row(3);  // Switch1
    step(Button::Right, INP_AIL_DR1);
    EXPECT_TRUE(qvtest::screen_shows("AIL DR1"));
    select_row(5);  // Scale1
    step(Button::Left, 50);
    save();
    const std::vector<Mixer> s = stored();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(memcmp(&s[0].curve, &s[1].curve, sizeof(Curve)), 0);
    EXPECT_EQ(s[1].sw, INP_AIL_DR1);
    EXPECT_EQ(s[1].src, INP_ELEVATOR);

    Transmitter.mode = MODE_1;
    SWITCH_Init();
    qvtest::reset_sticks();
    qvtest::set_stick(INP_ELEVATOR, 10000);
    ASSERT_TRUE(qvtest::set_switch(INP_AIL_DR0, 0));
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[kDest], 10000);
    ASSERT_TRUE(qvtest::set_switch(INP_AIL_DR0, 1));
    MIXER_CalcChannels();
    EXPECT_EQ(Channels[kDest], 5000);
}

// Only Switch2 set: the high and the low rate are stored, not the unused
// mid rate; the low rate comes back as the one rate line.
TEST_F(MixTemplate, OnlySwitch2StoresTheLowRate) {
    use(MIXERTEMPLATE_EXPO_DR, {mixer_line(INP_ELEVATOR, kDest, 100, 0, 30)});
    edit();
    select_row(4);  // the Mid-Rate curve: unlink it, give it its own expo
    GUI_SetSelected(&o().first[4].button.header);
    step(Button::Enter);  // disabled while Switch1 is unset: nothing
    EXPECT_TRUE(qvtest::screen_shows("Linked"));
    select_row(6);  // Switch2
    step(Button::Right, INP_GEAR1);
    select_row(8);  // Scale2
    step(Button::Left, 40);
    save();
    const std::vector<Mixer> s = stored();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].sw, INP_GEAR1);
    EXPECT_EQ(s[1].scalar, 60);
}

TEST_F(MixTemplate, FixedCurveDisablesTheSourceAndInExpoDrOnlyWhenEveryRateIsFixed) {
    use(MIXERTEMPLATE_SIMPLE, {mixer_line(INP_ELEVATOR, kDest, 100)});
    edit();
    select_row(1);
    step(Button::Left, CURVE_EXPO - CURVE_FIXED);
    EXPECT_TRUE(qvtest::screen_shows("Fixed"));
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&o().value[0].header));
    PAGE_Pop();

    Mixer high = mixer_line(INP_ELEVATOR, kDest, 100);
    high.curve.type = CURVE_FIXED;
    use(MIXERTEMPLATE_EXPO_DR, {high, mixer_line(INP_ELEVATOR, kDest, 50, INP_GEAR1, 10)});
    edit();
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&o().value[0].header));  // the mid rate still reads it
    select_row(4);
    step(Button::Left, CURVE_EXPO - CURVE_FIXED);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&o().value[0].header));
}

// Holding ENTER stores and stays; the select it was held on takes no press
// from its release, and steps as before.
TEST_F(MixTemplate, HeldEnterStoresAndStays) {
    use(MIXERTEMPLATE_SIMPLE, {mixer_line(INP_ELEVATOR, kDest, 100)});
    edit();
    select_row(2);
    step(Button::Left);
    select_row(0);  // Src: ENTER would invert it
    hold(Button::Enter, 700);
    GUI_RefreshScreen();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].scalar, 99);
    EXPECT_EQ(stored()[0].src, INP_ELEVATOR);
    EXPECT_EQ(GUI_GetSelected(), &o().value[0].header);
    step(Button::Right);
    EXPECT_EQ(mp().mixer[0].src, INP_ELEVATOR + 1);
    step(Button::Exit);  // EXIT leaves the new source unstored
    EXPECT_EQ(PAGE_GetID(), PAGEID_MODELMNU);
    EXPECT_EQ(stored()[0].src, INP_ELEVATOR);
}

// The edit goes on under the curve editor: EXIT there drops only the
// curve's copy, Save puts it back, and neither loses the scale edited first.
TEST_F(MixTemplate, TheCurveEditorReturnsToTheEditAsItWas) {
    use(MIXERTEMPLATE_SIMPLE, {mixer_line(INP_ELEVATOR, kDest, 100, 0, 20)});
    edit();
    select_row(2);
    step(Button::Left, 10);
    select_row(1);
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    step(Button::Down);  // Value, both sides
    step(Button::Right, 5);
    step(Button::Exit);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    EXPECT_EQ(mp().mixer[0].scalar, 90);
    EXPECT_EQ(mp().mixer[0].curve.points[0], 20);
    EXPECT_EQ(GUI_GetSelected(), &o().value[1].header);
    step(Button::Enter);
    step(Button::Down);
    step(Button::Right, 5);
    step(Button::Up, 2);  // Save
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    EXPECT_EQ(mp().mixer[0].scalar, 90);
    EXPECT_EQ(mp().mixer[0].curve.points[0], 25);
    EXPECT_EQ(mp().mixer[0].curve.points[1], 25);
    EXPECT_TRUE(qvtest::screen_shows("EXPO 25"));
    EXPECT_EQ(stored()[0].curve.points[0], 20);  // nothing stored yet
}

// "Page" opens the reorder dialog on the lines: EXIT there keeps the edit,
// Save brings back the new order and an inserted line (source 1).
TEST_F(MixTemplate, ReorderedLinesComeBackIntoTheEdit) {
    use(MIXERTEMPLATE_COMPLEX, {mixer_line(INP_ELEVATOR, kDest, 10), mixer_line(INP_RUDDER, kDest, 20)});
    edit();
    select_row(6);  // Scale of line 1
    step(Button::Left);
    select_row(1);
    step(Button::Enter);
    step(Button::Exit);  // dropping the order keeps the edit
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    EXPECT_EQ(mp().mixer[0].scalar, 9);
    step(Button::Enter);  // "Page" is still selected
    ASSERT_EQ(PAGE_GetID(), PAGEID_REORDER);
    EXPECT_TRUE(qvtest::screen_shows("Mixer 1"));
    step(Button::Up);     // Dn: line 1 goes second
    step(Button::Enter);
    step(Button::Down, 5);  // "+": a new line after it
    step(Button::Enter);
    step(Button::Up, 3);  // Save
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    ASSERT_EQ(mp().num_complex_mixers, 3);
    EXPECT_EQ(mp().mixer[0].src, INP_RUDDER);
    EXPECT_EQ(mp().mixer[1].scalar, 9);
    EXPECT_EQ(mp().mixer[2].src, 1);
    save();
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[1].src, INP_ELEVATOR);
}

TEST_F(MixTemplate, MixersCountAddsLinesWithSourceOneFromTheLineShown) {
    use(MIXERTEMPLATE_COMPLEX, {mixer_line(INP_ELEVATOR, kDest, 100), mixer_line(INP_RUDDER, kDest, 100)});
    edit();
    select_row(1);
    step(Button::Right);  // show line 2
    select_row(0);
    step(Button::Left);  // never below the line shown
    EXPECT_EQ(mp().num_complex_mixers, 2);
    step(Button::Right, 2);
    EXPECT_EQ(mp().num_complex_mixers, 4);
    EXPECT_EQ(mp().mixer[3].src, 1);
    step(Button::Right, 20);
    EXPECT_EQ(mp().num_complex_mixers, NUM_COMPLEX_MIXERS);
}

// A channel with more lines than the editor holds is not stored as
// Complex (that would drop the rest); nothing changes and no tune plays.
TEST_F(MixTemplate, MoreThanTenLinesAreRefusedNotCut) {
    std::vector<Mixer> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(mixer_line(INP_ELEVATOR, kDest, static_cast<s8>(i)));
    use(MIXERTEMPLATE_COMPLEX, lines);
    edit();
    EXPECT_EQ(mp().num_complex_mixers, NUM_COMPLEX_MIXERS);
    save();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(qvtest::screen_shows("Too many mixers:"));
    qvtest::close_dialog();
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
    EXPECT_EQ(stored().size(), 12u);
}

// A full list refuses the new lines: the template stays as it was.
TEST_F(MixTemplate, AFullListRefusesTheSaveAndKeepsTheTemplate) {
    for (int i = 0; i < NUM_MIXERS; ++i) Model.mixers[i] = mixer_line(INP_AILERON, 0, 100);
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    edit();
    step(Button::Right);  // None -> Simple
    select_row(0);
    step(Button::Right);
    save();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(qvtest::screen_shows("Too many mixers:"));
    EXPECT_EQ(Model.templates[kDest], MIXERTEMPLATE_NONE);
    EXPECT_TRUE(stored().empty());
}

TEST_F(MixTemplate, ComplexTrimToggleShowsOnlyForASourceWithATrim) {
    Model.trims[0].src = INP_ELEVATOR;
    use(MIXERTEMPLATE_COMPLEX, {mixer_line(INP_ELEVATOR, kDest, 100)});
    edit();
    EXPECT_TRUE(qvtest::screen_shows("No Trim"));
    select_row(8);
    step(Button::Enter);
    EXPECT_TRUE(mp().mixer[0].flags & MIXER_APPLY_TRIM);
    select_row(4);  // Src -> RUD, which has no trim
    step(Button::Right, 2);
    EXPECT_FALSE(qvtest::screen_shows("Trim"));
}

class CurveEditor : public MixTemplate {
  protected:
    // The curve editor of the one complex line, with this curve.
    static void edit_curve(u8 type, std::vector<s8> points) {
        Mixer m = mixer_line(INP_ELEVATOR, kDest, 100);
        m.curve.type = type;
        for (size_t i = 0; i < points.size(); ++i) m.curve.points[i] = points[i];
        use(MIXERTEMPLATE_COMPLEX, {m});
        edit();
        select_row(5);
        step(Button::Enter);
        ASSERT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    }
    static Curve& copy() { return pagemem.u.mixer_page.curve_edit.curve; }
    static void select(int row) {
        GUI_SetSelected(&gui_objs.u.advcurve.value[row].header);
        GUI_RefreshScreen();
    }
};

// The name moves between the point curves, smoothing kept, and the point
// number stays within the new count.
TEST_F(CurveEditor, PointCurvesKeepSmoothingAndThePointInRange) {
    edit_curve(CURVE_3POINT | CURVE_SMOOTH, {-100, 0, 100});
    EXPECT_TRUE(qvtest::screen_shows("Yes"));
    step(Button::Right);
    EXPECT_EQ(copy().type, CURVE_5POINT | CURVE_SMOOTH);
    select(1);
    step(Button::Right, 9);
    EXPECT_TRUE(qvtest::screen_shows("5"));
    EXPECT_EQ(pagemem.u.mixer_page.curve_edit.pointnum, 4);
    GUI_SetSelected(&gui_objs.u.advcurve.name.header);
    step(Button::Left);
    EXPECT_EQ(pagemem.u.mixer_page.curve_edit.pointnum, 2);
    select(2);
    step(Button::Left);
    EXPECT_EQ(copy().points[2], 99);
    select(0);
    step(Button::Left);
    EXPECT_EQ(copy().type, CURVE_3POINT);
}

TEST_F(CurveEditor, SidesStartSymmetricOnlyWhenEqualAndDeadbandShowsTenths) {
    struct Case {
        const char* name;
        u8 type;
        s8 pos, neg;
        int side_steps;  // from the first side shown
        int value_steps;
        const char* side, *shown;
        s8 want_pos, want_neg;
    } cases[] = {
        {"equal expo: both sides", CURVE_EXPO, 20, 20, 0, 1, "Symmetric", "21", 21, 21},
        {"unequal expo starts on Pos", CURVE_EXPO, 20, -10, 0, -1, "Pos", "19", 19, -10},
        {"the negative side alone", CURVE_EXPO, 20, -10, 1, 1, "Neg", "-9", 20, -9},
        {"deadband in tenths", CURVE_DEADBAND, 15, 15, 0, -1, "Symmetric", "1.4", 14, 14},
        {"deadband past 127", CURVE_DEADBAND, 127, 0, 0, 1, "Pos", "12.8", -128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_curve(c.type, {c.pos, c.neg});
        step(c.side_steps > 0 ? Button::Right : Button::Left, c.side_steps ? c.side_steps : 0);
        select(1);
        step(c.value_steps > 0 ? Button::Right : Button::Left, c.value_steps > 0 ? c.value_steps : -c.value_steps);
        EXPECT_TRUE(qvtest::screen_shows(c.side));
        EXPECT_TRUE(qvtest::screen_shows(c.shown));
        EXPECT_EQ(copy().points[0], c.want_pos);
        EXPECT_EQ(copy().points[1], c.want_neg);
        PAGE_Pop();
        PAGE_Pop();
    }
}

// A held ENTER puts the curve back and stores the whole edit, staying.
TEST_F(CurveEditor, HeldEnterStoresTheCurveAndTheTemplateWork) {
    edit_curve(CURVE_EXPO, {10, 10});
    pagemem.u.mixer_page.mixer[0].scalar = 50;  // edited before the curve editor opened
    select(1);
    step(Button::Right);
    hold(Button::Enter, 700);
    EXPECT_EQ(PAGE_GetID(), PAGEID_EDITCURVE);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].curve.points[0], 11);
    EXPECT_EQ(stored()[0].scalar, 50);
}

// Over the default volume, whose sound.ini has the saving tune.
class MixTemplateTune : public qvtest::PageVolume {
  protected:
    static bool tune_started() { return msec_callbacks & (1u << TIMER_SOUND); }
    static void save_channel3() {
        open(PAGEID_MIXTEMPL, 2);
        GUI_SetSelected(&gui_objs.u.advmixcfg.save.header);
        tap(Button::Enter);
    }
};

TEST_F(MixTemplateTune, TheSavingTunePlaysOnlyForAStoredSave) {
    SOUND_Init();
    save_channel3();
    EXPECT_TRUE(tune_started());
    EXPECT_FALSE(PAGE_DialogVisible());
    SOUND_Stop();
    for (Mixer& m : Model.mixers) m = mixer_line(INP_AILERON, 0, 100);
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    save_channel3();
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_FALSE(tune_started());
}

}  // namespace
