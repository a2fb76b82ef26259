// The standard mixer pages that edit channel limits, the throttle hold, the
// swash and the function switches, through the keys as a pilot edits them.
#include <optional>

#include "gui/open_page_fixture.h"
#include "mixer_standard.h"
#include "music.h"
#include "protocol/protocol.h"
#include "support/buzzer.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"

namespace {

using sim::Button;

// Gives every test in this class a standard-mode model with eight channels, channel index 2 as the
// throttle and switches assigned to flight mode and hold. Each test opens one page, drives it with
// key steps and then checks both sides of the edit: the stored value in Model, page memory or
// mapped_std_channels, and in most cases the text on the screen.
class StandardPages : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        // With no protocol channel map set, the pages name the channels in the default order that
        // the reverse page test spells out.
        CurrentProtocolChannelMap = nullptr;
        Model.mixer_mode = MIXER_STANDARD;
        Model.num_channels = 8;
        // Sets a known up travel on every limit, so a test that changes one channel starts from
        // 100 on the others.
        for (Limit& l : Model.limits) l.servoscale = 100;
        mapped_std_channels = MappedSimpleChannels{};
        mapped_std_channels.throttle = 2;
        mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = INP_FMOD0;
        mapped_std_channels.switches[SWITCHFUNC_HOLD] = INP_HOLD1;
    }
    // Scrolls the row into view first, because the object to select is the one returned for the
    // visible cell. The refresh brings the screen up to date before a test reads it.
    static void select(guiScrollable_t* list, int row, int col) {
        GUI_SetSelected(GUI_ShowScrollableRowCol(list, row, col));
        GUI_RefreshScreen();
    }
};

TEST_F(StandardPages, ChannelListNamesChannelsInTheDefaultOrderAndReverses) {
    open(PAGEID_REVERSE);
    EXPECT_EQ(text(0), "Reverse");
    const char* names[] = {"1-ELE", "2-AIL", "3-THR", "4-RUD", "5-GEAR", "6-PIT", "7-AUX2", "8-AUX3"};
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(text(ch + 1).substr(0, strlen(names[ch])), qvtest::glyphs(names[ch]));
    select(&gui_objs.u.stdchan.scrollable, 2, 0);
    step(Button::Right);
    EXPECT_TRUE(Model.limits[2].flags & CH_REVERSE);
    EXPECT_TRUE(qvtest::screen_shows("Reversed"));
    step(Button::Left);
    EXPECT_FALSE(Model.limits[2].flags & CH_REVERSE);
}

// One Left step takes -24 to -25, which is shown in tenths as -2.5. The list length is checked
// with a channel count of 20, above the number of limits the model can hold.
TEST_F(StandardPages, SubtrimInTenthsAndNeverPastTheSixteenLimits) {
    Model.num_channels = 20;  // from a hand-edited file
    Model.limits[0].subtrim = -24;
    open(PAGEID_SUBTRIM);
    step(Button::Left);
    EXPECT_EQ(Model.limits[0].subtrim, -25);
    EXPECT_TRUE(qvtest::screen_shows("-2.5"));
    EXPECT_EQ(gui_objs.u.stdchan.scrollable.item_count, NUM_OUT_CHANNELS);
}

// The limits are 16: a model file naming more channels lists no more rows.
TEST_F(StandardPages, ChannelPagesNeverListPastTheSixteenLimits) {
    Model.num_channels = 20;
    const struct {
        PageID id;
        guiScrollable_t* list;
    } cases[] = {{PAGEID_REVERSE, &gui_objs.u.stdchan.scrollable},
                 {PAGEID_FAILSAFE, &gui_objs.u.stdchan.scrollable},
                 {PAGEID_TRAVELADJ, &gui_objs.u.stdtravel.scrollable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        open(c.id);
        EXPECT_EQ(c.list->item_count, NUM_OUT_CHANNELS);
        // Takes the page off again so that each case opens its page from the same starting point.
        PAGE_Pop();
    }
}

TEST_F(StandardPages, FailSafeEnterTogglesAndTheValueSteps) {
    open(PAGEID_FAILSAFE);
    EXPECT_TRUE(qvtest::screen_shows("Off"));
    step(Button::Enter);
    EXPECT_TRUE(Model.limits[0].flags & CH_FAILSAFE_EN);
    step(Button::Right, 3);
    EXPECT_EQ(Model.limits[0].failsafe, 3);
}

// The end point is the larger of 150 and the travel: a travel of 120 leaves it at 150, while 160
// raises it to 160. Column 1 of the list edits the up travel and column 0 the down travel.
TEST_F(StandardPages, TravelAdjustKeepsTheEndPointsAtLeast150) {
    open(PAGEID_TRAVELADJ);
    guiScrollable_t* list = &gui_objs.u.stdtravel.scrollable;
    Model.limits[0].servoscale = 119;
    select(list, 0, 1);
    step(Button::Right);
    EXPECT_EQ(Model.limits[0].servoscale, 120);
    EXPECT_EQ(Model.limits[0].max, 150);
    // A stored 0 means the down travel follows the up travel. Before the up travel moves on to
    // 120, the old 119 is therefore written out for the down side, or it would have moved too.
    EXPECT_EQ(Model.limits[0].servoscale_neg, 119);  // the down travel kept its value
    Model.limits[1].servoscale = 159;
    select(list, 1, 1);
    step(Button::Right);
    EXPECT_EQ(Model.limits[1].max, 160);
    // Down stepped to the up travel's magnitude is "same as up".
    select(list, 0, 0);
    // Left makes the down travel one larger, from 119 to 120. That equals the up travel, so 0 is
    // stored again.
    step(Button::Left);
    EXPECT_EQ(Model.limits[0].servoscale_neg, 0);
    EXPECT_EQ(Model.limits[0].min, 150);
}

// The throttle is channel index 2, so the edits land in limits[2]. Turning the hold on stores the
// switch and also fills in a hold value of -110, which two Right steps raise to -108. Turning it
// off clears the switch, and the position row reads Off again.
TEST_F(StandardPages, ThrottleHoldStoresTheHoldSwitchActiveInItsFirstPosition) {
    open(PAGEID_THROHOLD);
    EXPECT_EQ(text(2), qvtest::glyphs("Thr hold        Off"));
    step(Button::Down);  // selects the first select
    step(Button::Right);
    EXPECT_EQ(Model.limits[2].safetysw, SRC_INVERT | INP_HOLD0);
    EXPECT_EQ(Model.limits[2].safetyval, -110);
    step(Button::Down);
    step(Button::Right, 2);
    EXPECT_EQ(Model.limits[2].safetyval, -108);
    step(Button::Up);
    step(Button::Left);
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_TRUE(qvtest::screen_shows("Hold position   Off"));
}

// The ELE row comes first on the page but writes swashmix[1], and the AIL row writes swashmix[0].
// A mix is stored as a magnitude with its sign in swash_invert: 30 steps left from 0 give 30 plus
// the elevator bit. Two steps right on AIL give 2 and must leave the elevator bit alone.
TEST_F(StandardPages, EachSwashLabelEditsTheFieldItNames) {
    Model.swash_type = SWASH_TYPE_120;
    Model.swashmix[0] = Model.swashmix[1] = 0;
    open(PAGEID_SWASH);
    EXPECT_TRUE(qvtest::screen_shows("3Servo 120"));
    step(Button::Down, 2);  // the type, then ELE Mix
    step(Button::Left, 30);
    EXPECT_EQ(Model.swashmix[1], 30);
    EXPECT_EQ(Model.swash_invert, SWASH_INV_ELEVATOR);
    EXPECT_EQ(Model.swashmix[0], 0);
    step(Button::Down);  // AIL Mix
    step(Button::Right, 2);
    EXPECT_EQ(Model.swashmix[0], 2);
    EXPECT_EQ(Model.swash_invert, SWASH_INV_ELEVATOR);
}

TEST_F(StandardPages, SwitchChoiceStaysOnTheSwitchesAndEnterAppliesIt) {
    open(PAGEID_SWITCHASSIGN);
    EXPECT_EQ(text(0), "Press ENT to change");
    // Refers to the pending choice in page memory, so it follows each step, while the mapping
    // itself changes on Enter.
    u8& fly = pagemem.u.switchassign_page.switch_idx[SWITCHFUNC_FLYMODE];
    step(Button::Left, 8);
    EXPECT_EQ(fly, INP_HOLD0);
    step(Button::Right, 12);
    EXPECT_EQ(fly, INP_SWB0);
    EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_FLYMODE], INP_FMOD0);  // nothing applied yet
    step(Button::Enter);
    EXPECT_EQ(mapped_std_channels.switches[SWITCHFUNC_FLYMODE], INP_SWB0);
}

// Adds a real file system with a sound file to the fixture, so that pressing Enter plays a tune
// whose tones can be counted. The volume must be complete before FS_Init mounts it, and sound is
// set up after that.
class SwitchAssignTune : public StandardPages {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        // Formats a FAT12 volume with 4096-byte sectors and one sector per cluster.
        ASSERT_TRUE(volume.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512"));
        ASSERT_EQ(volume.mtool("mmd", "::media").status, 0);
        // The saving tune is a single note, so the count of that tone equals the number of times
        // the tune was played.
        ASSERT_TRUE(volume.put("media/sound.ini", "[saving]\nc1=30\n"));
        volume.fit();
        StandardPages::SetUp();
        ASSERT_TRUE(FS_Init());
        SOUND_Init();
        // Created last, which is why it is optional: the log starts once the setup is finished.
        tones.emplace();
    }
    qvtest::Volume volume;
    std::optional<qvtest::ToneLog> tones;
};

TEST_F(SwitchAssignTune, EnterAppliesOnceAndPlaysTheSavingTuneOnce) {
    open(PAGEID_SWITCHASSIGN);
    constexpr unsigned kC1Hz = 524;
    hold(Button::Enter, 100);
    EXPECT_EQ(tones->count({kC1Hz}), 1) << "once per press, not on the press and again on the release";
    // The count runs on from the first press, so 2 here means one more tune for the long press.
    hold(Button::Enter, 800);  // a long press too applies once
    EXPECT_EQ(tones->count({kC1Hz}), 2);
}

// Puts three fixed-curve lines on the GEAR output. The first has no switch, and the other two are
// tied to INP_MIX0 + 1 and INP_MIX0 + 2, one line for each value on the gyro page.
class GyroPage : public StandardPages {
  protected:
    void SetUp() override {
        StandardPages::SetUp();
        mapped_std_channels.gear = GYROOUTPUT_GEAR;
        mapped_std_channels.aux2 = GYROOUTPUT_AUX2;
        mapped_std_channels.switches[SWITCHFUNC_GYROSENSE] = INP_MIX0;
        Model.templates[GYROOUTPUT_GEAR] = MIXERTEMPLATE_EXPO_DR;
        const s8 scalars[3] = {0, -99, 50};
        for (int i = 0; i < 3; ++i) {
            Mixer& m = Model.mixers[i];
            m.src = INP_THROTTLE;
            m.dest = GYROOUTPUT_GEAR;
            m.scalar = scalars[i];
            m.curve.type = CURVE_FIXED;
            if (i) m.sw = static_cast<u8>(INP_MIX0 + i);
        }
    }
};

// The gain shown is (scalar + 100) / 2 without the fraction: 0 gives 50%, -99 gives 0% and 50
// gives 75%. One step up from 50% to 51% therefore stores a scalar of 2.
TEST_F(GyroPage, GainsInPercentAndTheOutputMovesTheLines) {
    open(PAGEID_GYROSENSE);
    EXPECT_TRUE(qvtest::screen_shows("GEAR/Ch5"));
    EXPECT_TRUE(qvtest::screen_shows("Value 0   50%"));
    EXPECT_TRUE(qvtest::screen_shows("Value 1   0%"));
    EXPECT_TRUE(qvtest::screen_shows("Value 2   75%"));
    step(Button::Down, 2);  // the channel, then Value 0
    step(Button::Right);
    EXPECT_EQ(Model.mixers[0].scalar, 2);
    step(Button::Up);
    step(Button::Right);
    EXPECT_TRUE(qvtest::screen_shows("AUX2/Ch7"));
    // Has room for one line more than the three expected, so a surplus line would show in the
    // count.
    Mixer lines[4];
    EXPECT_EQ(MIXER_GetMixers(GYROOUTPUT_AUX2, lines, 4), 3);
    EXPECT_EQ(MIXER_GetMixers(GYROOUTPUT_GEAR, lines, 4), 0);
    // The template has to move along with the lines, leaving the old output with neither.
    EXPECT_EQ(Model.templates[GYROOUTPUT_AUX2], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[GYROOUTPUT_GEAR], MIXERTEMPLATE_NONE);
}

TEST_F(GyroPage, LinesThatDoNotFitTheSwitchAreRefused) {
    // Clearing the source spoils the set of three lines made in SetUp. The page then shows its
    // message and no values below it.
    Model.mixers[2].src = 0;
    open(PAGEID_GYROSENSE);
    EXPECT_EQ(text(1), qvtest::glyphs("Invalid model ini!"));
    EXPECT_EQ(text(2), "");
}

}  // namespace
