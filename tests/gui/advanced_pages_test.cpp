// The advanced mixer list, its channel reorder and the limits editor,
// through the keys as a pilot uses them.
#include "gui/golden.h"
#include "gui/open_page_fixture.h"
#include "gui/page_volume.h"
#include "pages/text/advanced/common_advanced.h"
#include "protocol/protocol.h"
#include "support/mixer_lines.h"

namespace {

using qvtest::mixer_line;
using sim::Button;

class AdvancedPages : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        CurrentProtocolChannelMap = nullptr;
        Model.num_channels = 4;
        for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
    }
    void TearDown() override {
        CurrentProtocolChannelMap = nullptr;
        OpenPage::TearDown();
    }
    // A row's name button (col 0) or template button (col 1).
    static void select(int row, int col) {
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.advmixer.scrollable, row, col));
        GUI_RefreshScreen();
    }
    // The reorder dialog over the list, by holding RIGHT on a row's name.
    static void open_reorder(int row = 0) {
        open(PAGEID_MIXER);
        select(row, 0);
        hold(Button::Right, 700);
        GUI_RefreshScreen();
        ASSERT_EQ(PAGE_GetID(), PAGEID_REORDER);
    }
    // Reorder controls from the item selector: Dn is one up, Save one down,
    // Copy To three down.
    static void press_from_item(Button way, int n) {
        step(way, n);
        step(Button::Enter);
    }
};

TEST_F(AdvancedPages, ChannelNames) {
    static const u8 kMap[5] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR, INP_RUDDER, INP_GEAR1};
    struct Case {
        const char* name;
        bool mapped;
        ModelType type;
        u8 reversed_ch;
        unsigned ch;
        const char* want;
    } cases[] = {
        {"mapped", true, MODELTYPE_PLANE, 99, 0, "1-THR"},
        {"mapped, reversed", true, MODELTYPE_PLANE, 1, 1, "!2-AIL"},
        {"past the map", true, MODELTYPE_PLANE, 5, 5, "!Ch6"},
        {"no map", false, MODELTYPE_PLANE, 99, 0, "Ch1"},
        {"virtual", false, MODELTYPE_PLANE, 99, 16, "Virt1"},
        {"renamed virtual", false, MODELTYPE_PLANE, 99, 17, "Flaps"},
        {"heli swash input", false, MODELTYPE_HELI, 99, 18, "CYC-COL"},
        {"heli past the swash", false, MODELTYPE_HELI, 99, 19, "Virt4"},
    };
    strcpy(Model.virtname[1], "Flaps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentProtocolChannelMap = c.mapped ? kMap : nullptr;
        Model.type = c.type;
        Model.templates[2] = c.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC1 : MIXERTEMPLATE_NONE;
        for (int i = 0; i < NUM_OUT_CHANNELS; ++i)
            Model.limits[i].flags = i == c.reversed_ch ? CH_REVERSE : 0;
        EXPECT_STREQ(MIXPAGE_ChannelName(c.ch), c.want);
    }
    Model.type = MODELTYPE_PLANE;
    Model.templates[16] = MIXERTEMPLATE_CYC1;  // a virtual channel's template is not a swash output
    EXPECT_FALSE(MIXPAGE_IsCyclicInput(16));
}

TEST_F(AdvancedPages, ListShowsTemplatesAndTheFirstLinesSource) {
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    Model.templates[1] = MIXERTEMPLATE_COMPLEX;
    Model.templates[2] = MIXERTEMPLATE_SIMPLE;
    Mixer lines[3] = {mixer_line(INP_AILERON, 0, 100), mixer_line(INP_ELEVATOR | SRC_INVERT, 1, 100), mixer_line(1, 2, 100)};
    lines[2].curve.type = CURVE_FIXED;  // reads no source
    for (Mixer& m : lines) MIXER_SetMixers(&m, 1);
    open(PAGEID_MIXER);
    EXPECT_EQ(text(0), qvtest::glyphs("Mixer    Reorder:Hold R+"));
    EXPECT_EQ(text(1), "]Ch1    Simple   AIL");  // selected
    EXPECT_EQ(text(2), qvtest::glyphs("Ch2     Complex  !ELE"));
    EXPECT_EQ(text(3), "Ch3     Simple");
    EXPECT_EQ(text(4), "Ch4     None");
    EXPECT_EQ(text(5), "Virt1   None");
    select(1, 1);
    step(Button::Enter);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXTEMPL);
}

// A model file may name more channels than there are outputs: the list
// stops at 16 and goes on with the virtual channels.
TEST_F(AdvancedPages, MoreThanSixteenChannelsListSixteenOutputs) {
    Model.num_channels = 20;
    open(PAGEID_MIXER);
    EXPECT_EQ(gui_objs.u.advmixer.scrollable.item_count, NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS);
    select(15, 0);
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_EDITLIMIT);
    EXPECT_EQ(pagemem.u.mixer_limit_page.limit, &Model.limits[15]);
    PAGE_Pop();
    select(16, 0);
    EXPECT_TRUE(qvtest::screen_shows("]Virt1"));
    step(Button::Enter);
    EXPECT_NE(PAGE_GetID(), PAGEID_EDITLIMIT);
    EXPECT_NE(GUI_IsModal(), nullptr) << "the keyboard opened over the list";
    step(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
}

TEST_F(AdvancedPages, VirtualChannelRenamedOnTheKeyboard) {
    open(PAGEID_MIXER);
    select(5, 0);  // Virt2
    step(Button::Enter);
    step(Button::Enter);  // 'q'
    step(Button::Exit);
    EXPECT_STREQ(Model.virtname[1], "");  // EXIT keeps the old name
    EXPECT_EQ(text(6).substr(0, 7), "]Virt2 ");
    select(5, 0);
    step(Button::Enter);
    step(Button::Enter);
    step(Button::Down, 3);
    step(Button::Right, 2);
    step(Button::Enter);  // DONE
    EXPECT_STREQ(Model.virtname[1], "Virt2q");
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_TRUE(qvtest::screen_shows("]Virt2q"));  // back on the row it left
}

TEST_F(AdvancedPages, SwashInputsOfAHeliCannotBeRenamed) {
    Model.type = MODELTYPE_HELI;
    Model.templates[0] = MIXERTEMPLATE_CYC1;
    open(PAGEID_MIXER);
    select(4, 0);
    EXPECT_TRUE(qvtest::screen_shows("]CYC-AIL"));
    step(Button::Enter);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_FALSE(GUI_IsModal());
}

TEST_F(AdvancedPages, ReorderingChannelsOneAndTwoSwapsEverythingTheyOwn) {
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    Model.templates[1] = MIXERTEMPLATE_COMPLEX;
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[1].subtrim = 25;
    Mixer ch1 = mixer_line(INP_AILERON, 0, 50);
    Mixer ch2[2] = {mixer_line(INP_ELEVATOR, 1, 60), mixer_line(INP_RUDDER, 1, 70)};
    MIXER_SetMixers(&ch1, 1);
    MIXER_SetMixers(ch2, 2);
    open_reorder();
    EXPECT_TRUE(qvtest::screen_shows("[!Ch1"));  // the row selected in the list, reversed
    press_from_item(Button::Up, 1);  // Dn: channel 1 to the second place
    press_from_item(Button::Down, 2);  // Save (from Dn)
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.limits[0].subtrim, 25);
    EXPECT_EQ(Model.limits[0].flags, 0);
    EXPECT_EQ(Model.limits[1].flags, CH_REVERSE);
    Mixer got[3];
    ASSERT_EQ(MIXER_GetMixers(0, got, 3), 2);
    EXPECT_EQ(got[0].src, INP_ELEVATOR);
    EXPECT_EQ(got[1].src, INP_RUDDER);
    ASSERT_EQ(MIXER_GetMixers(1, got, 3), 1);
    EXPECT_EQ(got[0].src, INP_AILERON);
    EXPECT_EQ(Model.mixers[0].dest, 0);  // regrouped: channel 1's lines first
    EXPECT_EQ(Model.mixers[2].dest, 1);
}

// A virtual channel copied onto an output: the output takes its lines and
// template with the default limit; the virtual channel keeps its own.
TEST_F(AdvancedPages, VirtualChannelCopiedOntoAnOutput) {
    Model.templates[16] = MIXERTEMPLATE_SIMPLE;
    strcpy(Model.virtname[0], "Mix");
    Model.limits[0].subtrim = 40;
    Model.limits[0].servoscale = 80;
    Mixer virt = mixer_line(INP_THROTTLE, 16, 90);
    MIXER_SetMixers(&virt, 1);
    open_reorder();
    step(Button::Down, 2);  // the copy source
    step(Button::Right, 16);  // Virt1
    step(Button::Down);
    step(Button::Enter);  // Copy To
    step(Button::Up, 2);  // Save
    step(Button::Enter);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MIXER);
    Limit want{};
    MIXER_SetDefaultLimit(&want);
    EXPECT_EQ(memcmp(&Model.limits[0], &want, sizeof want), 0);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_SIMPLE);
    Mixer got[2];
    ASSERT_EQ(MIXER_GetMixers(0, got, 2), 1);
    EXPECT_EQ(got[0].scalar, 90);
    ASSERT_EQ(MIXER_GetMixers(16, got, 2), 1);
    EXPECT_STREQ(Model.virtname[0], "Mix");
}

// Copying a channel of 60 lines over another would need 120 lines: the
// order is refused with a warning and the model stays as it was.
TEST_F(AdvancedPages, ReorderNeedingMoreThan104LinesIsRefused) {
    Model.templates[0] = MIXERTEMPLATE_COMPLEX;
    Mixer lines[60];
    for (Mixer& m : lines) m = mixer_line(INP_AILERON, 0, 10);
    ASSERT_EQ(MIXER_SetMixers(lines, 60), 1);
    const struct Model before = Model;
    open_reorder();
    step(Button::Right);  // Ch2 selected, Ch1 the copy source
    step(Button::Down, 3);
    step(Button::Enter);  // Copy To
    step(Button::Up, 2);
    step(Button::Enter);  // Save
    EXPECT_TRUE(PAGE_DialogVisible());
    EXPECT_TRUE(qvtest::screen_shows("Too many mixers"));
    qvtest::close_dialog();
    EXPECT_EQ(PAGE_GetID(), PAGEID_REORDER);
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
}

TEST_F(AdvancedPages, ReorderExitChangesNothing) {
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    const struct Model before = Model;
    open_reorder(5);
    EXPECT_TRUE(qvtest::screen_shows("[Virt2"));  // starts on the row's channel
    press_from_item(Button::Up, 1);
    step(Button::Exit);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MIXER);
    EXPECT_EQ(memcmp(&before, &Model, sizeof Model), 0);
}

class LimitsEditor : public AdvancedPages {
  protected:
    void SetUp() override {
        AdvancedPages::SetUp();
        open(PAGEID_MIXER);
        select(1, 0);
        step(Button::Enter);  // Ch2's limits
        ASSERT_EQ(PAGE_GetID(), PAGEID_EDITLIMIT);
    }
    static void row(int r) {
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.advlimit.rows.scrollable, r, 0));
        GUI_RefreshScreen();
    }
    static Limit& l(void) { return Model.limits[1]; }
};

TEST_F(LimitsEditor, EachRowEditsItsField) {
    EXPECT_EQ(text(0).substr(0, 3), "Ch2");
    step(Button::Enter);  // Reverse
    EXPECT_EQ(l().flags, CH_REVERSE);
    EXPECT_EQ(text(0).substr(0, 4), qvtest::glyphs("!Ch2"));
    row(1);
    step(Button::Enter);  // fail-safe on
    step(Button::Left, 3);
    EXPECT_EQ(l().flags, CH_REVERSE | CH_FAILSAFE_EN);
    EXPECT_EQ(l().failsafe, -3);
    row(4);
    step(Button::Right, 2);
    EXPECT_EQ(l().min, 148);
    EXPECT_TRUE(qvtest::screen_shows("-148"));
    row(5);
    step(Button::Left);
    EXPECT_EQ(l().max, 149);
    row(8);
    step(Button::Left, 3);
    EXPECT_EQ(l().subtrim, -3);
    EXPECT_TRUE(qvtest::screen_shows("-0.3"));
    row(9);
    step(Button::Right, 2);
    EXPECT_EQ(l().speed, 2);
    EXPECT_EQ(Model.limits[0].flags, 0);  // only Ch2 changed
}

TEST_F(LimitsEditor, SafeValueNeedsASafetySwitch) {
    row(3);
    step(Button::Right);
    EXPECT_EQ(l().safetyval, 0);  // disabled, shown as 0
    row(2);
    step(Button::Right);
    EXPECT_NE(l().safetysw, 0);
    step(Button::Enter);
    EXPECT_TRUE(l().safetysw & SRC_INVERT);
    row(3);
    step(Button::Right, 5);
    EXPECT_EQ(l().safetyval, 5);
    row(2);
    step(Button::Enter);
    step(Button::Left);  // back to None
    EXPECT_EQ(l().safetysw & SRC_INDEX_MASK, 0);
    EXPECT_EQ(l().safetyval, 0);
}

TEST_F(LimitsEditor, NegativeScaleEqualToThePositiveIsStoredAsZeroAndFollowsIt) {
    row(6);  // Scale-
    step(Button::Left, 2);
    EXPECT_EQ(l().servoscale_neg, 98);
    step(Button::Right, 2);
    EXPECT_EQ(l().servoscale_neg, 0);
    row(7);  // Scale+
    step(Button::Right, 3);
    EXPECT_EQ(l().servoscale, 103);
    EXPECT_EQ(l().servoscale_neg, 0);
    EXPECT_EQ(text(7).substr(14, 3), "103");  // the negative row follows
}

TEST_F(LimitsEditor, RevertRestoresTheLimitOfEntry) {
    const Limit before = l();
    step(Button::Enter);
    row(9);
    step(Button::Right, 4);
    step(Button::Up, 10);  // up past the first row onto Revert
    EXPECT_TRUE(qvtest::screen_shows("]Revert"));
    step(Button::Enter);
    EXPECT_EQ(memcmp(&before, &l(), sizeof before), 0);
    EXPECT_TRUE(qvtest::screen_shows("Normal"));
}

using GoldenAdvancedPages = qvtest::PageVolume;

TEST_F(GoldenAdvancedPages, MixerListLimitsAndReorderOfTheFirstModel) {
    open(PAGEID_MIXER);
    qvtest::check_golden("page_mixer");
    GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.advmixer.scrollable, 2, 0));
    tap(sim::Button::Enter);
    GUI_RefreshScreen();
    qvtest::check_golden("page_editlimit");
    PAGE_Pop();
    hold(sim::Button::Right, 700);
    GUI_RefreshScreen();
    qvtest::check_golden("page_reorder_channels");
}

}  // namespace
