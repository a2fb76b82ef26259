// The trim list's step rule and the trim editor, which works on a copy
// until Save.
#include "gui/open_page_fixture.h"

namespace {

using sim::Button;

// Starts each test with a known first trim: aileron, the two right-hand trim buttons and a step of
// 10.
class TrimPage : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        Model.trims[0] = Trim{INP_AILERON, BUT_TRIM_RH_POS, BUT_TRIM_RH_NEG, 10, 0, {0}};
    }
};

// Steps up to 100 are tenths, so 100 shows as 10. Above that each step adds a whole unit, so 190
// shows as 100, the upper end. Going left from 1 leads to the switch kinds, with On/Off as the
// lower end.
TEST_F(TrimPage, StepRuleRunsFromTheSwitchKindsToTheLargeSteps) {
    struct Case {
        u8 from;
        Button key;
        u8 to;
        const char* shown;
    } cases[] = {
        {1, Button::Left, TRIM_3POS, "3 Pos"},
        {TRIM_ONOFF, Button::Left, TRIM_ONOFF, "On/Off"},
        {99, Button::Right, 100, "10"},
        {190, Button::Right, 190, "100"},
        {TRIM_3POS, Button::Right, 1, "0.1"},
    };
    open(PAGEID_TRIM);
    EXPECT_EQ(text(0), qvtest::glyphs("Input  Step      Trim +"));
    const u8 second = Model.trims[1].step;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Model.trims[0].step = c.from;
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.trim.scrollable, 0, 1));
        step(c.key);
        EXPECT_EQ(Model.trims[0].step, c.to);
        EXPECT_TRUE(qvtest::screen_shows(c.shown));
        EXPECT_EQ(Model.trims[1].step, second);  // the other rows stay
    }
}

TEST_F(TrimPage, EditorSavesOnlyOnSave) {
    // The order matters: the Exit case leaves the trim unsaved, so the Save case starts from the
    // same old value.
    struct Case {
        const char* name;
        Button leave;
        u8 neg;
    } cases[] = {{"EXIT keeps the old trim", Button::Exit, BUT_TRIM_RH_NEG},
                 {"Save stores the edit", Button::Enter, BUT_TRIM_RH_POS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(PAGEID_TRIM);
        step(Button::Enter);  // the first row's source button opens the editor
        ASSERT_EQ(PAGE_GetID(), PAGEID_TRIMEDIT);
        EXPECT_TRUE(qvtest::screen_shows("Edit"));
        step(Button::Down, 2);  // Trim -
        step(Button::Right);
        // The edit has changed the editor's copy, and the model must still hold the old button at
        // this point.
        EXPECT_EQ(Model.trims[0].neg, BUT_TRIM_RH_NEG);
        if (c.leave == Button::Enter) step(Button::Up, 3);  // back past Input onto Save
        step(c.leave);
        EXPECT_EQ(Model.trims[0].neg, c.neg);
        EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
        PAGE_Pop();
    }
}

}  // namespace
