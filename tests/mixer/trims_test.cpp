// Trims: step sizes, button handling with its beeps, switch-selected
// positions and the switch-type trims.
#include "buttons.h"
#include "mixer/mixer_fixture.h"
#include "music.h"
#include "support/beeps.h"

namespace {

using qvtest::MixerFixture;
using qvtest::set_stick;

// Button numbers start at 1, with 0 for none, so the mask bit is the number less one.
constexpr u32 kUp = 1u << (BUT_TRIM_LV_POS - 1);
constexpr u32 kDown = 1u << (BUT_TRIM_LV_NEG - 1);

class Trims : public MixerFixture {
  protected:
    void SetUp() override {
        MixerFixture::SetUp();
        Trim& t = Model.trims[0];
        t.src = INP_ELEVATOR;
        t.pos = BUT_TRIM_LV_POS;
        t.neg = BUT_TRIM_LV_NEG;
        SOUND_Init();
        interrupt_longpress = 0;
        msecs = msecs + 1000;  // clear of the last beep
    }
    static s8 pos() { return Model.trims[0].value[0]; }
    static unsigned beep_hz() { return qvtest::last_beep().hz; }
    static u32 beep_end() { return qvtest::last_beep().end_ms; }
    // A button event with time moving on past the beep gap.
    static void event(u32 buttons, unsigned flags, u32 ms = 200) {
        // 200 ms is long enough for a beep to be allowed again; tests of the gap itself pass a
        // shorter time.
        msecs = msecs + ms;
        EXPECT_EQ(MIXER_UpdateTrim(buttons, flags, nullptr), 1u);
    }
};

// A unit is worth step * 10 up to 99. The rows from 100 on fit (step - 90) * 100, so 100 gives
// 1000 and 190 gives 10000. Such values are not cut to 16 bits. The switch types use 100 a unit,
// which turns 100 into 10000.
TEST_F(Trims, StepTable) {
    struct Row {
        u8 step;
        s8 position;
        s32 value;
    } rows[] = {
        {0, 50, 0},     {1, 25, 250},    {10, 25, 2500},  {99, -1, -990},        {100, 1, 1000},
        {190, 1, 10000}, {190, -100, -1000000}, {TRIM_ONOFF, 100, 10000}, {TRIM_3POS, -100, -10000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        Model.trims[0].step = r.step;
        Model.trims[0].value[0] = r.position;
        EXPECT_EQ(MIXER_GetTrimValue(0), r.value);
    }
}

TEST_F(Trims, StopsAtCentreWithItsOwnBeep) {
    Model.trims[0].value[0] = 1;
    event(kDown, BUTTON_PRESS);
    EXPECT_EQ(pos(), 0);
    // Reaching the centre has its own pitch at full volume, different from the tones for moving
    // towards or away from it.
    EXPECT_EQ(beep_hz(), 3951u);
    EXPECT_TRUE(qvtest::last_beep().full_volume);
    EXPECT_EQ(beep_end(), msecs + 100);
    event(kDown, BUTTON_PRESS);
    EXPECT_EQ(pos(), -1);
    EXPECT_EQ(beep_hz(), 1300u);  // away from centre
    event(kUp, BUTTON_PRESS);
    EXPECT_EQ(pos(), 0);
    event(kUp, BUTTON_RELEASE);
    // Only the press moves the trim; the release that follows it must not count as another step.
    EXPECT_EQ(pos(), 0);
    EXPECT_EQ(interrupt_longpress, 0);  // single steps never interrupt
}

TEST_F(Trims, DirectionBeepsAreRateLimited) {
    Model.trims[0].value[0] = 10;
    event(kDown, BUTTON_PRESS);
    EXPECT_EQ(beep_hz(), 1000u);  // towards centre
    const u32 beeped = beep_end();
    event(kDown, BUTTON_PRESS, 100);
    // The step is taken although the beep is held back. The gap runs from the last beep that
    // sounded, so the next press, 200 ms after it, beeps again.
    EXPECT_EQ(pos(), 8);
    EXPECT_EQ(beep_end(), beeped);
    event(kDown, BUTTON_PRESS, 100);
    EXPECT_EQ(beep_end(), msecs + 100);
}

TEST_F(Trims, LongPressRepeatsStopAtTheEndAndAtCentre) {
    Model.trims[0].value[0] = 95;
    event(kUp, BUTTON_PRESS);
    EXPECT_EQ(pos(), 96);
    EXPECT_EQ(beep_hz(), 1300u);
    event(kUp, BUTTON_LONGPRESS);
    // A repeat moves nine units: 96 + 9 is cut to 100, and being cut is what ends the repeat. From
    // 91 the sum is exactly 100, so nothing is cut.
    EXPECT_EQ(pos(), 100);
    EXPECT_EQ(interrupt_longpress, 1);
    EXPECT_EQ(beep_hz(), 2000u);  // |100| x 10 + 1000

    interrupt_longpress = 0;
    Model.trims[0].value[0] = 91;
    event(kUp, BUTTON_LONGPRESS);
    EXPECT_EQ(pos(), 100);  // exactly at the end: the repeat goes on
    EXPECT_EQ(interrupt_longpress, 0);

    Model.trims[0].value[0] = 20;
    event(kDown, BUTTON_LONGPRESS);
    event(kDown, BUTTON_LONGPRESS);
    EXPECT_EQ(pos(), 2);
    EXPECT_EQ(interrupt_longpress, 0);
    event(kDown, BUTTON_LONGPRESS);
    // 20, 11, 2 and then -7, which would cross the centre. The trim stops at 0 and the repeat
    // ends, so the user has to press again to go on.
    EXPECT_EQ(pos(), 0);
    EXPECT_EQ(interrupt_longpress, 1);
}

TEST_F(Trims, SwitchSelectsThePosition) {
    Trim& t = Model.trims[0];
    t.sw = INP_FMOD0;
    t.value[0] = 3;
    t.value[2] = -7;
    // Written to raw directly because no pass runs here to read the switches.
    raw[INP_FMOD0] = -10000;
    raw[INP_FMOD1] = -10000;
    raw[INP_FMOD2] = 10000;
    EXPECT_EQ(*MIXER_GetTrim(0), -7);
    event(kUp, BUTTON_PRESS);
    // A button changes the value of the selected position only; the others keep theirs.
    EXPECT_EQ(t.value[2], -6);
    EXPECT_EQ(t.value[0], 3);
    raw[INP_FMOD2] = -10000;  // none on: the first position
    EXPECT_EQ(*MIXER_GetTrim(0), 3);
}

TEST_F(Trims, SwitchPositionsNeverReadPastTheLastSource) {
    // Only one source follows this one, so a search over three positions has to stop early.
    // Position 1 is SRC_LAST itself.
    Model.trims[0].sw = SRC_LAST - 1;
    Model.trims[0].value[1] = 9;
    raw[SRC_LAST] = 10000;
    EXPECT_EQ(*MIXER_GetTrim(0), 9);
}

TEST_F(Trims, SwitchTypeTrims) {
    struct Step {
        u32 buttons;
        unsigned flags;
        s8 after;
    };
    struct Row {
        const char* name;
        u8 type;
        s8 start;
        // The steps of a row run in order, each from the position the last one left.
        Step steps[3];
    } rows[] = {
        {"momentary", TRIM_MOMENTARY, 0,
         {{kUp, BUTTON_PRESS, 100}, {kUp, BUTTON_LONGPRESS, 100}, {kUp, BUTTON_RELEASE, -100}}},
        {"3 position", TRIM_3POS, 0,
         {{kDown, BUTTON_PRESS, -100}, {kDown, BUTTON_RELEASE, 0}, {kUp, BUTTON_PRESS, 100}}},
        {"on/off", TRIM_ONOFF, 0,
         {{kUp, BUTTON_PRESS, 100}, {kUp, BUTTON_RELEASE, 100}, {kDown, BUTTON_PRESS, -100}}},
        {"toggle", TRIM_TOGGLE, 0,
         {{kDown, BUTTON_PRESS, -100}, {kDown, BUTTON_PRESS, 100}, {kUp, BUTTON_PRESS, -100}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.trims[0].step = r.type;
        Model.trims[0].value[0] = r.start;
        for (const Step& s : r.steps) {
            event(s.buttons, s.flags);
            EXPECT_EQ(pos(), s.after);
        }
    }
}

TEST_F(Trims, StickTrimFollowsTheStickMode) {
    Transmitter.mode = MODE_2;
    Model.trims[0].value[0] = 10;  // 1 %
    // The trim is set for the elevator but answers for the throttle, which mode 2 maps to it. The
    // ten units of 10 make 100.
    EXPECT_EQ(get_trim(INP_THROTTLE), 10 * 10);
    EXPECT_EQ(get_trim(INP_ELEVATOR), 0);
    EXPECT_EQ(MIXER_SourceHasTrim(INP_THROTTLE), 1u);
    EXPECT_EQ(MIXER_SourceHasTrim(INP_ELEVATOR), 0u);
}

TEST_F(Trims, MixerLineAddsTheTrimOfItsSource) {
    Model.trims[0].value[0] = 50;  // 5 %
    Mixer m = line(INP_ELEVATOR, 0);
    m.flags = MIXER_APPLY_TRIM;
    Mixer inverted = line(INP_ELEVATOR | SRC_INVERT, 1);
    inverted.flags = MIXER_APPLY_TRIM;
    use_lines({m, inverted, line(INP_ELEVATOR, 2)});
    set_stick(INP_ELEVATOR, 1000);
    pass();
    EXPECT_EQ(Channels[0], 1500);
    // The trim is inverted together with its source: -(1000 + 500). The third line lacks the flag
    // and passes the stick alone.
    EXPECT_EQ(Channels[1], -1500);
    EXPECT_EQ(Channels[2], 1000);
}

TEST_F(Trims, RegistersAllTrimButtons) {
    Model.trims[3].pos = BUT_LEFT;
    Model.trims[5].neg = BUT_EXIT;
    MIXER_RegisterTrimButtons();
    // A second entry for the same callback would step the trim twice for one press.
    MIXER_RegisterTrimButtons();  // again: still one registration
    int found = 0;
    for (buttonAction* a = buttonHEAD; a; a = a->next) {
        if (a->callback != MIXER_UpdateTrim) continue;
        found++;
        // One mask gathers the buttons of every trim. Trims with one button set add one bit, and
        // those with none add nothing.
        EXPECT_EQ(a->button, kUp | kDown | (1u << (BUT_LEFT - 1)) | (1u << (BUT_EXIT - 1)));
        EXPECT_EQ(a->flags, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
