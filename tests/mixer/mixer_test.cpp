// Mixer passes: combining lines, switches, delay, swash, limits, trainer.
#include "mixer/mixer_fixture.h"

namespace {

using qvtest::MixerFixture;
using qvtest::set_stick;
using qvtest::set_switch;

// Index of output 1 in raw, which holds the mixed value before the limits. Channels holds the
// value after them.
constexpr u8 kCh1 = SRC_CHANNEL_FIRST;

class MixerPass : public MixerFixture {};

// The first line sets the destination to the row's starting value and the second combines with it.
// A unit of offset is 100, so 4000 at 50 % with offset 10 gives 2000 + 1000 = 3000. At 127 and
// 127, 10000 becomes 25400, and adding 10000 gives 35400, which is held at 32767.
TEST_F(MixerPass, MuxTypesCombineWithTheValueBefore) {
    struct Row {
        const char* name;
        u8 mux;
        s32 before;  // the first line's value
        s32 input;   // the second line's source
        s8 scalar, offset;
        s32 result;
    } rows[] = {
        {"replace", MUX_REPLACE, -10000, 3000, 100, 0, 3000},
        {"value past the table replaces", 9, -10000, 3000, 100, 0, 3000},
        {"multiply halves with 50 %", MUX_MULTIPLY, 8000, 5000, 100, 0, 4000},
        {"add", MUX_ADD, 3000, 4000, 100, 0, 7000},
        {"max of -100 % and 0", MUX_MAX, -10000, 0, 100, 0, 0},
        {"min", MUX_MIN, 2000, -500, 100, 0, -500},
        {"scalar and offset", MUX_ADD, 0, 4000, 50, 10, 3000},
        {"negative scalar", MUX_REPLACE, 0, 4000, -50, 0, -2000},
        {"saturates to 16 bits", MUX_ADD, 10000, 10000, 127, 127, 32767},
        {"saturates below", MUX_ADD, -10000, -10000, 127, -127, -32768},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Destinations carry their value from pass to pass, so each row starts from a cleared
        // model and mixer.
        SetUp();
        set_stick(INP_AILERON, r.before);
        set_stick(INP_ELEVATOR, r.input);
        use_lines({line(INP_AILERON, 0), line(INP_ELEVATOR, 0, r.mux, r.scalar, r.offset)});
        pass();
        // Read from raw because the limits could cut a saturated value again on the way to
        // Channels.
        EXPECT_EQ(raw[kCh1], r.result);
    }
}

TEST_F(MixerPass, InvertedSourceIsNegated) {
    set_stick(INP_THROTTLE, 2500);
    use_lines({line(INP_THROTTLE | SRC_INVERT, 4)});
    pass();
    EXPECT_EQ(Channels[4], -2500);
}

TEST_F(MixerPass, ListStopsAtTheFirstFreeSlot) {
    set_stick(INP_AILERON, 1000);
    use_lines({line(INP_AILERON, 0), line(0, 0), line(INP_AILERON, 1)});
    pass();
    EXPECT_EQ(Channels[0], 1000);
    // The third line is valid but lies behind the free slot, so it is not run. This is why list
    // rewrites must leave no gaps.
    EXPECT_EQ(Channels[1], 0);
}

TEST_F(MixerPass, SwitchedOffLineKeepsTheDestination) {
    Mixer gated = line(INP_ELEVATOR, 0, MUX_ADD);
    // The condition is a single switch position: the line runs only while the hold switch is in
    // position 1.
    gated.sw = INP_HOLD1;
    use_lines({line(INP_AILERON, 0), gated});
    set_stick(INP_AILERON, 2000);
    set_stick(INP_ELEVATOR, 1500);
    set_switch(INP_HOLD0, 0);
    pass();
    EXPECT_EQ(Channels[0], 2000);
    set_switch(INP_HOLD0, 1);
    pass();
    // With the line on, the elevator is added: 2000 + 1500.
    EXPECT_EQ(Channels[0], 3500);

    // A channel whose only line is off holds its last value.
    Mixer only = line(INP_AILERON, 1);
    // Inverted, the condition is met while the switch is out of position 1, so the first pass
    // below sets the channel and the next ones leave it alone.
    only.sw = INP_HOLD1 | SRC_INVERT;
    use_lines({only});
    set_switch(INP_HOLD0, 0);
    pass();
    EXPECT_EQ(Channels[1], 2000);
    set_switch(INP_HOLD0, 1);
    set_stick(INP_AILERON, -7000);
    // Two passes, so that a value lost or changed only on the second one would show as well.
    pass();
    pass();
    EXPECT_EQ(Channels[1], 2000);
}

TEST_F(MixerPass, DestinationsStartFromTheirLastValue) {
    use_lines({line(INP_AILERON, 0, MUX_ADD)});
    set_stick(INP_AILERON, 100);
    pass();
    pass();
    pass();
    // With no replace line in front, the sum builds on the value of the pass before: 100, 200,
    // 300.
    EXPECT_EQ(Channels[0], 300);
}

TEST_F(MixerPass, DelaySlewsTheDestination) {
    Mixer delay = line(INP_NONE, 0, MUX_DELAY);
    delay.curve.type = CURVE_FIXED;  // d = 100 %: 100 % in 5 s
    // The fixed curve does not depend on the source, but a source of 0 would mark a free slot and
    // end the list.
    delay.src = INP_AILERON;
    use_lines({line(INP_AILERON, 0), delay});
    set_stick(INP_AILERON, 10000);
    pass();
    // 10000 units in 5000 ms is 2 a millisecond, so a 5 ms pass allows 10. The line above has
    // already set the destination to 10000; the delay therefore measures from the value at the end
    // of the last pass, which was 0.
    EXPECT_EQ(raw[kCh1], 10);
    for (int i = 0; i < 9; i++) pass();
    EXPECT_EQ(raw[kCh1], 100);
    // 20 ms allow 40 units, from 100 to 140; the turn that follows takes 10 off again.
    pass(20);  // a longer period allows more
    EXPECT_EQ(raw[kCh1], 140);
    set_stick(INP_AILERON, -10000);
    pass();
    EXPECT_EQ(raw[kCh1], 130);
}

TEST_F(MixerPass, DelayBelowOnePercentFreezesAndZeroDoesNothing) {
    use_lines({line(INP_AILERON, 0), line(INP_ELEVATOR, 0, MUX_DELAY)});
    set_stick(INP_AILERON, 10000);
    pass();
    EXPECT_EQ(raw[kCh1], 10000);  // d = 0: the line does nothing
    // Below one percent the rate is not rounded up to a slow movement. The destination keeps its
    // old 10000 although the line above asks for -10000.
    set_stick(INP_ELEVATOR, 50);  // d = 0.5 %: no movement at all
    set_stick(INP_AILERON, -10000);
    pass();
    EXPECT_EQ(raw[kCh1], 10000);
}

TEST_F(MixerPass, StickModeTwoReadsElevatorFromThePhysicalThrottle) {
    Transmitter.mode = MODE_2;
    set_stick(INP_THROTTLE, 4000);
    set_stick(INP_ELEVATOR, -1000);
    pass();
    // The swap takes place as the sticks are read, so raw is already in logical order and mixer
    // lines need not know the mode.
    EXPECT_EQ(raw[INP_ELEVATOR], 4000);
    EXPECT_EQ(raw[INP_THROTTLE], -1000);
}

TEST_F(MixerPass, SwashTypes) {
    struct Row {
        const char* name;
        u8 type, invert;
        s32 cyc1, cyc2, cyc3;
    } rows[] = {
        // aileron 1000, elevator 2000, collective 3000 at 60 % mix:
        // A = 600, E = 1200, C = 1800.
        {"none passes a, e, c", SWASH_TYPE_NONE, 0, 1000, 2000, 3000},
        {"120", SWASH_TYPE_120, 0, 600, 3000, 1800},
        {"120X", SWASH_TYPE_120X, 0, 1200, 3300, 900},
        {"140", SWASH_TYPE_140, 0, 600, 3600, 2400},
        {"90", SWASH_TYPE_90, 0, 600, 2400, 1200},
        {"120 elevator inverted", SWASH_TYPE_120, SWASH_INV_ELEVATOR, 3000, 1800, 600},
        {"120 all inverted", SWASH_TYPE_120, 7, -600, -3000, -1800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        Model.swash_type = static_cast<SwashType>(r.type);
        Model.swash_invert = r.invert;
        // The cyclic templates choose which outputs receive the three results. They are spread
        // over 0, 2 and 5 to show that the outputs need not be neighbours.
        Model.templates[0] = MIXERTEMPLATE_CYC1;
        Model.templates[2] = MIXERTEMPLATE_CYC2;
        Model.templates[5] = MIXERTEMPLATE_CYC3;
        set_stick(INP_AILERON, 1000);
        set_stick(INP_ELEVATOR, 2000);
        set_stick(INP_THROTTLE, 3000);
        // Destinations 16, 17 and 18 are the first three virtual channels; the swash reads
        // aileron, elevator and collective from them.
        use_lines({line(INP_AILERON, 16), line(INP_ELEVATOR, 17), line(INP_THROTTLE, 18)});
        pass();
        EXPECT_EQ(Channels[0], r.cyc1);
        EXPECT_EQ(Channels[2], r.cyc2);
        EXPECT_EQ(Channels[5], r.cyc3);
    }
}

TEST_F(MixerPass, SwashDivisionsTruncateTowardZero) {
    Model.swash_type = SWASH_TYPE_120;
    Model.swashmix[1] = 33;
    Model.templates[1] = MIXERTEMPLATE_CYC2;
    // -101 * 33 / 100 is -33.33. Rounding down instead would give -34, then -17.
    set_stick(INP_ELEVATOR, -101);  // E = -33, E / 2 = -16
    use_lines({line(INP_ELEVATOR, 17)});
    pass();
    EXPECT_EQ(Channels[1], -16);
}

class Limits : public MixerFixture {};

TEST_F(Limits, StepsInTheirOrder) {
    struct Row {
        const char* name;
        s32 value;
        Limit limit;  // over the default
        unsigned flags;
        s32 previous;
        bool safety_on;
        s32 result;
    };
    // Starts from the default limit, so a row names only the fields that differ.
    auto lim = [](auto edit) {
        Limit l = {};
        MIXER_SetDefaultLimit(&l);
        edit(l);
        return l;
    };
    // The order shows in the numbers: 4000 at 50 % is 2000, reversed -2000, and a subtrim of -25
    // tenths of a percent makes -2250. The lower end point is stored as a positive number, so 120
    // means -12000. A safety value takes the same path but skips the speed step: 40 % is 4000,
    // scaled 2000, plus a subtrim of 1000 gives 3000.
    const Row rows[] = {
        {"end point", 12000, lim([](Limit& l) { l.max = 100; }), APPLY_ALL, 0, false, 10000},
        {"end points off", 12000, lim([](Limit& l) { l.max = 100; }), APPLY_ALL & ~APPLY_LIMITS, 0,
         false, 12000},
        {"scaled past 16 bits saturates", 32767, lim([](Limit& l) { l.servoscale = 150; }),
         APPLY_ALL & ~APPLY_LIMITS, 0, false, 32767},
        {"negative end point", -15000, lim([](Limit& l) { l.min = 120; }), APPLY_ALL, 0, false,
         -12000},
        {"end points up to 255 %", 32767, lim([](Limit& l) { l.max = 255; }), APPLY_ALL, 0, false,
         25500},
        {"negative scale", -5000, lim([](Limit& l) { l.servoscale_neg = 50; }), APPLY_ALL, 0, false,
         -2500},
        {"negative scale leaves positive", 5000, lim([](Limit& l) { l.servoscale_neg = 50; }),
         APPLY_ALL, 0, false, 5000},
        {"scale then reverse then subtrim", 4000,
         lim([](Limit& l) { l.servoscale = 50, l.flags = CH_REVERSE, l.subtrim = -25; }), APPLY_ALL,
         0, false, -2250},
        {"speed 60 at 5 ms is 500 a pass", 10000, lim([](Limit& l) { l.speed = 60; }), APPLY_ALL,
         1000, false, 1500},
        {"speed downwards", -10000, lim([](Limit& l) { l.speed = 60; }), APPLY_ALL, 1000, false,
         500},
        {"speed step masked", 10000, lim([](Limit& l) { l.speed = 60; }), APPLY_ALL & ~APPLY_SPEED,
         1000, false, 10000},
        {"safety reversed", 3000,
         lim([](Limit& l) { l.safetyval = -100, l.flags = CH_REVERSE; }), APPLY_ALL, 0, true,
         10000},
        {"safety scaled and subtrimmed, not slewed", 3000,
         lim([](Limit& l) { l.safetyval = 40, l.servoscale = 50, l.subtrim = 100, l.speed = 1; }),
         APPLY_ALL, 0, true, 3000},
        {"safety step masked", 3000, lim([](Limit& l) { l.safetyval = 40; }),
         APPLY_ALL & ~APPLY_SAFETY, 0, true, 3000},
        {"safety switch off", 3000, lim([](Limit& l) { l.safetyval = 40; }), APPLY_ALL, 0, false,
         3000},
    };
    // No pass runs in this test, so the period that the speed step multiplies by is set by hand.
    mixer_period = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Limit limit = r.limit;
        // Every row has a safety switch; raw decides below whether it is on, so the safety value
        // matters only in rows that turn it on.
        limit.safetysw = INP_GEAR1;
        Model.limits[3] = limit;
        raw[INP_GEAR1] = r.safety_on ? 10000 : -10000;
        raw[kCh1 + 3] = r.value;
        s32 previous[NUM_OUT_CHANNELS] = {};
        // The speed step starts from this array and not from raw: 1000 plus the 500 allowed gives
        // 1500.
        previous[3] = r.previous;
        EXPECT_EQ(MIXER_ApplyLimits(3, &Model.limits[3], raw, previous, r.flags), r.result);
    }
}

TEST_F(Limits, SpeedFollowsThePreviousOutputOverPasses) {
    Model.limits[0].speed = 60;
    use_lines({line(INP_AILERON, 0)});
    set_stick(INP_AILERON, 10000);
    pass();
    EXPECT_EQ(Channels[0], 500);
    pass();
    EXPECT_EQ(Channels[0], 1000);
    // 100 ms allow 10000 units, more than the 9000 left, and the output stops at its target.
    pass(100);
    EXPECT_EQ(Channels[0], 10000);
}

TEST_F(Limits, ChannelTrimIsAddedBeforeTheLimits) {
    Model.trims[0].src = kCh1 + 2;
    // Five units are 500. 9800 + 500 = 10300 is cut to 10000 by the end point; added after the
    // limits, the trim would have gone past it.
    Model.trims[0].step = 10;  // 1 % a unit
    Model.trims[0].value[0] = 5;
    Model.limits[2].max = 100;
    use_lines({line(INP_AILERON, 2)});
    set_stick(INP_AILERON, 9800);
    pass();
    EXPECT_EQ(Channels[2], 10000);
    set_stick(INP_AILERON, 1000);
    pass();
    EXPECT_EQ(Channels[2], 1500);
}

TEST_F(Limits, VirtualChannelsReadWithTheirTrimOnly) {
    Model.trims[1].src = SRC_VIRT_FIRST + 1;
    Model.trims[1].value[0] = 20;  // step 1: 0.1 % a unit
    Model.limits[0].flags = CH_REVERSE;
    raw[SRC_VIRT_FIRST + 1] = 12000;
    // Channel 17 is the second virtual channel. 20 units of 10 make 200, and the result stays
    // above 100 % because no end point applies.
    EXPECT_EQ(MIXER_GetChannel(17, APPLY_ALL), 12200);
    EXPECT_EQ(MIXER_GetSourceVal(SRC_VIRT_FIRST + 1, APPLY_ALL), 12200);
}

TEST_F(Limits, SourceAsBoolean) {
    struct Row {
        const char* name;
        u8 src;
        s32 value;
        int on;
    } rows[] = {
        {"stick at -8999", INP_AILERON, -8999, 1},
        {"stick at -9000", INP_AILERON, -9000, 0},
        {"switch position off", INP_GEAR0, -10000, 0},
        {"switch position on", INP_GEAR0, 10000, 1},
        {"inverted off position", INP_GEAR0 | SRC_INVERT, -10000, 1},
        {"none", INP_NONE, 10000, 0},
        {"none inverted", SRC_INVERT, 10000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        raw[r.src & SRC_INDEX_MASK] = r.value;
        EXPECT_EQ(MIXER_SourceAsBoolean(r.src), r.on);
    }
}

TEST_F(Limits, SourceAsBooleanOfAChannelSeesOnlyItsSafety) {
    Model.limits[1].safetysw = INP_HOLD1;
    Model.limits[1].safetyval = -100;
    Model.limits[1].flags = CH_REVERSE;  // not applied for the condition
    raw[kCh1 + 1] = 5000;
    raw[INP_HOLD1] = 10000;
    // The safety value of -10000 reads as off. Had the reverse been applied as well, it would be
    // 10000 and read as on.
    EXPECT_EQ(MIXER_SourceAsBoolean(kCh1 + 1), 0);
    raw[INP_HOLD1] = -10000;
    // With the safety switch off, the mixed 5000 decides.
    EXPECT_EQ(MIXER_SourceAsBoolean(kCh1 + 1), 1);
}

class Trainer : public MixerFixture {
  protected:
    void SetUp() override {
        MixerFixture::SetUp();
        // The trainer switch starts turned on; tests that need it off turn it back or remove it
        // from the model.
        Model.train_sw = INP_TRN1;
        set_switch(INP_TRN0, 1);
    }
};

TEST_F(Trainer, Train1ReplacesMappedOutputsAndFreezesWithoutSignal) {
    Model.ppmin_mode = PPM_IN_TRAIN1;
    // The index is the trainer channel and the value the output, both counted from 0.
    Model.ppm_map[1] = 2;  // trainer channel 2 drives output 3
    Model.limits[2].flags = CH_REVERSE;
    use_lines({line(INP_AILERON, 2)});
    set_stick(INP_AILERON, -4000);
    ppmSync = 1;
    ppmChannels[1] = 3000;
    pass();
    EXPECT_EQ(Channels[2], 3000);  // no limit step on a trainer value
    ppmSync = 0;
    // A new value arrives without sync and must be ignored: the output keeps the last good 3000.
    ppmChannels[1] = 8000;
    pass();
    pass();
    EXPECT_EQ(Channels[2], 3000);
    set_switch(INP_TRN0, 0);
    pass();
    // The output comes from the mixer and through the limits again, so the stick's -4000 is
    // reversed.
    EXPECT_EQ(Channels[2], 4000);  // the switch hands the channel back
}

TEST_F(Trainer, Train2ReplacesMappedInputs) {
    Model.ppmin_mode = PPM_IN_TRAIN2;
    Model.ppm_map[0] = INP_RUDDER;
    set_stick(INP_RUDDER, 1234);
    ppmSync = 1;
    ppmChannels[0] = -6000;
    pass();  // the switch counts for the inputs from the pass after it was read
    EXPECT_EQ(raw[INP_RUDDER], 1234);
    pass();
    EXPECT_EQ(raw[INP_RUDDER], -6000);
    ppmSync = 0;
    ppmChannels[0] = 9000;
    pass();
    EXPECT_EQ(raw[INP_RUDDER], -6000);  // held while the signal is lost
    set_switch(INP_TRN0, 0);
    // Turning the switch off also takes two passes, since the inputs are read before the switch
    // is.
    pass();
    pass();
    EXPECT_EQ(raw[INP_RUDDER], 1234);
}

TEST_F(Trainer, TrainerModesNeedTheirSwitch) {
    Model.ppmin_mode = PPM_IN_TRAIN2;
    Model.ppm_map[0] = INP_RUDDER;
    // Undoes the switch set by the fixture. Without one the trainer counts as off, even with a
    // signal present and the physical switch turned on.
    Model.train_sw = INP_NONE;
    set_stick(INP_RUDDER, 1234);
    ppmSync = 1;
    ppmChannels[0] = -6000;
    pass();
    pass();
    EXPECT_EQ(raw[INP_RUDDER], 1234);
}

TEST_F(Trainer, PpmSourcesFollowTheSignal) {
    Model.ppmin_mode = PPM_IN_SOURCE;
    // Only trainer channels 0 and 1 become sources, so the 5000 in the third one must not reach
    // raw.
    Model.num_ppmin_channels = 2;
    use_lines({line(SRC_PPM_FIRST + 1, 7)});
    ppmSync = 1;
    ppmChannels[0] = 100;
    ppmChannels[1] = -2000;
    ppmChannels[2] = 5000;
    pass();
    EXPECT_EQ(raw[SRC_PPM_FIRST], 100);
    EXPECT_EQ(raw[SRC_PPM_FIRST + 2], 0);  // beyond the channel count
    EXPECT_EQ(Channels[7], -2000);
    ppmSync = 0;
    ppmChannels[1] = 7000;
    pass();
    // The lost signal leaves the source at its last value, and the mixer line goes on reading
    // that.
    EXPECT_EQ(Channels[7], -2000);
}

TEST_F(Trainer, PpmSourcesNeverPassTheEighthEntry) {
    Model.ppmin_mode = PPM_IN_SOURCE;
    // The model asks for more channels than the eight PPM sources. The last of them is SRC_LAST,
    // so copying a ninth would write past the final source.
    Model.num_ppmin_channels = 12;
    ppmSync = 1;
    for (int i = 0; i < 8; i++) ppmChannels[i] = 100 * (i + 1);
    pass();
    EXPECT_EQ(raw[SRC_LAST], 800);
}

}  // namespace
