// Source names, switch geometry, source stepping and the input-change check.
#include "mixer/mixer_fixture.h"
#include "config/display.h"
#include "gui/gui.h"

namespace {

using qvtest::MixerFixture;
using qvtest::set_stick;
using qvtest::set_switch;

class Sources : public MixerFixture {
  protected:
    // Bit n of ignore_src hides source n, so these six bits take away the three positions of SW A,
    // from 20, and the three of SW B, from 23.
    static constexpr u32 kAddonsAbsent = 0x3f00000;  // sources 20..25
};

TEST_F(Sources, Names) {
    memcpy(Model.virtname[2], "Pitch", 6);
    // The row for Virt5 expects exactly these ten letters, so the name code has to stop at the
    // width of the field and cannot rely on a zero byte.
    memcpy(Model.virtname[4], "TenLetters", 10);  // fills the field, no terminator
    // The full name prefers the text stored in the model and the real name keeps the built-in one.
    // The abbreviation drops the position digit of a switch, so SW B2 becomes SW B, while digits
    // that number a channel stay, as in Ch16 and Virt10.
    struct Row {
        u8 src;
        const char* full;
        const char* real;
        const char* abbrev;
    } rows[] = {
        {0, "None", "None", "None"},
        {SRC_INVERT, "None", "None", "None"},
        {INP_THROTTLE, "THR", "THR", "THR"},
        {INP_FMOD2 | SRC_INVERT, "!FMODE2", "!FMODE2", "!FMODE"},
        {INP_AIL_DR0, "AIL DR0", "AIL DR0", "AIL DR"},
        {INP_SWB2, "SW B2", "SW B2", "SW B"},
        {SRC_CHANNEL_FIRST, "Ch1", "Ch1", "Ch1"},
        {SRC_CHANNEL_FIRST + 15, "Ch16", "Ch16", "Ch16"},
        {SRC_VIRT_FIRST + 2, "Pitch", "Virt3", "Pitch"},
        {(SRC_VIRT_FIRST + 2) | SRC_INVERT, "!Pitch", "!Virt3", "!Pitch"},
        {SRC_VIRT_FIRST + 4, "TenLetters", "Virt5", "TenLetters"},
        {SRC_VIRT_FIRST + 9, "Virt10", "Virt10", "Virt10"},
        {SRC_PPM_FIRST, "PPM1", "PPM1", "PPM1"},
        {SRC_LAST, "PPM8", "PPM8", "PPM8"},
    };
    // The longest result needs 12 bytes: the inversion mark, ten letters and the terminator.
    char buf[24];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.full);
        // The same buffer serves all three calls, so each result is compared before the next call
        // writes over it.
        EXPECT_STREQ(INPUT_SourceName(buf, r.src), r.full);
        EXPECT_STREQ(INPUT_SourceNameReal(buf, r.src), r.real);
        EXPECT_STREQ(INPUT_SourceNameAbbrevSwitch(buf, r.src), r.abbrev);
    }
    EXPECT_STREQ(INPUT_SourceNameAbbrevSwitchReal(buf, SRC_VIRT_FIRST + 2), "Virt3");
}

TEST_F(Sources, ButtonNamesAndAliases) {
    EXPECT_STREQ(INPUT_ButtonName(0), "None");
    EXPECT_STREQ(INPUT_ButtonName(8), "TRIMRH+");
    EXPECT_STREQ(INPUT_ButtonName(14), "Exit");
    // The number after the last named button gives an empty string, not a null pointer, so a
    // caller can print it unchecked.
    EXPECT_STREQ(INPUT_ButtonName(15), "");
    unsigned src = 0;
    // An alias names a whole switch but yields one source, here position 1 of the gear switch.
    EXPECT_STREQ(INPUT_MapSourceName(4, &src), "GEAR");
    EXPECT_EQ(src, INP_GEAR1);
    EXPECT_STREQ(INPUT_MapSourceName(10, &src), "DR1");
    EXPECT_EQ(src, INP_AIL_DR1);
    // Index 10 is the last alias. The null pointer at 11 is what ends a loop over the list.
    EXPECT_EQ(INPUT_MapSourceName(11, &src), nullptr);
}

TEST_F(Sources, SwitchGeometry) {
    // Clearing bits 20 and 21 brings back two positions of SW A. Source 22 stays hidden, so the
    // switch counts two positions here and three once the mask is zero.
    Transmitter.ignore_src = kAddonsAbsent & ~((1u << 20) | (1u << 21));  // SW A: 2 positions
    // A source that is no switch has position -1 and a count of 0.
    struct Row {
        u8 src;
        int pos, num, first;
    } rows[] = {
        {0, -1, 0, 0}, {INP_AILERON, -1, 0, INP_AILERON}, {INP_HOLD1, 1, 2, INP_HOLD0},
        {INP_FMOD0, 0, 3, INP_FMOD0}, {INP_MIX2, 2, 3, INP_MIX0}, {INP_SWA0, 0, 2, INP_SWA0},
        {SRC_CHANNEL_FIRST, -1, 0, SRC_CHANNEL_FIRST},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.src);
        EXPECT_EQ(INPUT_SwitchPos(r.src), r.pos);
        EXPECT_EQ(INPUT_NumSwitchPos(r.src), r.num);
        EXPECT_EQ(INPUT_GetFirstSwitch(r.src), r.first) << "a source that is no switch is its own first";
    }
    Transmitter.ignore_src = 0;
    EXPECT_EQ(INPUT_NumSwitchPos(INP_SWA0), 3);
}

TEST_F(Sources, StepsSkipAbsentInputs) {
    Transmitter.ignore_src = kAddonsAbsent;
    u8 changed = 0;
    EXPECT_EQ(INPUT_SelectSource(INP_AIL_DR1, 1, &changed), SRC_CHANNEL_FIRST);
    EXPECT_EQ(changed, 1);
    // A step moves the index only: the inversion bit survives it, and a null change flag is
    // accepted.
    EXPECT_EQ(INPUT_SelectSource(SRC_CHANNEL_FIRST | SRC_INVERT, -1, nullptr),
              INP_AIL_DR1 | SRC_INVERT);
    // Stepping up from the last source stays there. The flag still holds 1 from the first call, so
    // this also shows that it is written back to 0.
    EXPECT_EQ(INPUT_SelectSource(SRC_LAST, 1, &changed), SRC_LAST);
    EXPECT_EQ(changed, 0);
    // Choosing the input that is already selected keeps its inversion and does not count as a
    // change.
    EXPECT_EQ(INPUT_SelectInput(INP_GEAR0 | SRC_INVERT, INP_GEAR0, &changed),
              INP_GEAR0 | SRC_INVERT);
    EXPECT_EQ(changed, 0);
}

TEST_F(Sources, WholeSwitchSteppingLandsOnPositionZero) {
    Transmitter.ignore_src = kAddonsAbsent;
    struct Row {
        const char* name;
        int from, dir, to;
    } rows[] = {
        {"up from FMODE0 to MIX0", INP_FMOD0, 1, INP_MIX0},
        {"down from MIX1 to MIX0", INP_MIX1, -1, INP_MIX0},
        {"down from MIX0 to FMODE0", INP_MIX0, -1, INP_FMOD0},
        {"up from an analogue input", INP_AUX2, 1, INP_HOLD0},
        {"up past absent add-ons", INP_AIL_DR0, 1, SRC_CHANNEL_FIRST},
        {"down past absent add-ons", SRC_CHANNEL_FIRST, -1, INP_AIL_DR0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(INPUT_SelectAbbrevSource(r.from, r.dir), r.to);
    }
    Transmitter.ignore_src = 0;
    // With the add-ons present, the step from SW A1 passes over SW A2, since only position 0 of a
    // switch is a stop.
    EXPECT_EQ(INPUT_SelectAbbrevSource(INP_SWA1, 1), INP_SWB0);
}

TEST_F(Sources, StickModes) {
    struct Row {
        Mode mode;
        unsigned in[6];
    } rows[] = {
        {MODE_1, {1, 2, 3, 4, 5, 26}},
        {MODE_2, {1, 3, 2, 4, 5, 26}},
        {MODE_3, {4, 2, 3, 1, 5, 26}},
        {MODE_4, {4, 3, 2, 1, 5, 26}},
    };
    const unsigned inputs[6] = {1, 2, 3, 4, 5, 26};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        Transmitter.mode = r.mode;
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(MIXER_MapChannel(inputs[i]), r.in[i]);
            // Because the modes only swap pairs, the mapping is its own inverse: one function
            // turns physical into logical inputs and back.
            EXPECT_EQ(MIXER_MapChannel(MIXER_MapChannel(inputs[i])), inputs[i]);
        }
    }
}

// A moved input reaches the selected text select, as a source selector on a
// page takes it.
class InputChanges : public MixerFixture {
  protected:
    void SetUp() override {
        MixerFixture::SetUp();
        GUI_RemoveAllObjects();
        // The change check hands a moved input to the selected object, so the text select must be
        // selected for input_cb to be called.
        GUI_SetSelected(GUI_CreateTextSourcePlate(&select_, 1, 1, 8, 1, &Display.font[0], nullptr, value_cb,
                                                  input_cb, nullptr));
        while (settle()) {}  // the first checks after a reset see the controls as changed
    }
    // The text select lives inside the fixture, so the GUI has to let go of it before the fixture
    // is destroyed.
    void TearDown() override { GUI_RemoveAllObjects(); }
    static const char* value_cb(guiObject_t*, int, void*) { return ""; }
    // The counter tells that a report came even when the same source is reported twice running,
    // which source_ alone could not show.
    static const char* input_cb(guiObject_t*, int src, int, void*) {
        ++inputs_;
        source_ = src;
        return "";
    }
    // One more check; true while something was still reported.
    static bool settle() {
        const u32 before = inputs_;
        INPUT_CheckChanges();
        return inputs_ != before;
    }
    // Runs one check and returns the source it reported, or 0 if input_cb was not called.
    static int reported() {
        const u32 before = inputs_;
        INPUT_CheckChanges();
        return inputs_ != before ? source_ : 0;
    }
    guiTextSelect_t select_;
    // Static because the callbacks are plain functions with no fixture to reach. The count is not
    // reset between tests, so only differences of it are used.
    static inline u32 inputs_;
    static inline int source_;
};

TEST_F(InputChanges, ModeTwoReportsTheLogicalInputOfAMovedStick) {
    Transmitter.mode = MODE_2;
    set_stick(INP_THROTTLE, 5000);  // physical input 3
    EXPECT_EQ(reported(), INP_ELEVATOR);
    // The first check stored the new position, so a stick at rest is not reported again.
    EXPECT_EQ(reported(), 0);
}

TEST_F(InputChanges, SmallMovesAreNotReported) {
    // A step is 128 units: 35 * 128 + 127 = 4607 still divides down to 35, and 4608 makes the 36
    // that is reported.
    set_stick(INP_AUX2, 35 * 128 + 127);  // 35 steps
    EXPECT_EQ(reported(), 0);
    set_stick(INP_AUX2, 36 * 128);
    // The stick moved by only one unit since the last check. It is reported because an ignored
    // move leaves the stored position at the centre.
    EXPECT_EQ(reported(), INP_AUX2);
}

// A check reports at most one source, so two moved sticks take two checks, the aileron first.
TEST_F(InputChanges, OnePerPassAndSwitchesByThePositionTurnedOn) {
    set_stick(INP_AILERON, -9000);
    set_stick(INP_RUDDER, 9000);
    set_switch(INP_GEAR0, 1);
    EXPECT_EQ(reported(), INP_AILERON);
    EXPECT_EQ(reported(), INP_RUDDER);
    EXPECT_EQ(reported(), 0);  // the gear switch moved while a stick was found
    set_switch(INP_FMOD0, 2);
    EXPECT_EQ(reported(), INP_FMOD2);  // not FMODE0 turning off
    // Going back is reported as GEAR0, the position that has just come on.
    set_switch(INP_GEAR0, 0);
    EXPECT_EQ(reported(), INP_GEAR0);
    EXPECT_EQ(reported(), 0);
}

}  // namespace
