// Trainer input: a simulated trainer's PPM stream on PA9, decoded through the
// EXTI edge interrupt and TIM1 into ppmChannels.
#include <vector>

#include "cm3/timer.h"
#include "config/model.h"
#include "inputs.h"
#include "mixer.h"
#include "inputs/inputs_board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "support/mixer_lines.h"
#include "target/tx/tazu/common/ppmin.h"

namespace {

using qvtest::InputsBoard;

// One timer count (0.5 us) of edge latency is 12.5 units at a 400 us delta.
constexpr s32 kOneCount = 13;

class PpmIn : public InputsBoard {
  protected:
    void SetUp() override {
        InputsBoard::SetUp();
        PPMin_TIM_Init();
        Model.ppmin_mode = PPM_IN_TRAIN1;
        Model.ppmin_centerpw = 1500;
        Model.ppmin_deltapw = 400;
        PPMin_Start();
        // The first edge then comes after more than a frame gap.
        run_for(sim::ms(5));
    }
    static sim::PpmSource& trainer() { return board().trainer; }
    // Runs until frame `n` of the stream has begun, plus `after`.
    static void run_to_frame(uint64_t n, sim::Time after = sim::ms(2)) {
        while (trainer().frames() < n) run_for(sim::us(100));
        run_for(after);
    }
    // ppmSync as seen 2 ms into each of `count` frames from `first` on.
    static std::vector<int> sync_in_frames(uint64_t first, int count) {
        std::vector<int> seen;
        for (uint64_t f = first; f < first + count; ++f) {
            run_to_frame(f);
            seen.push_back(ppmSync);
        }
        return seen;
    }
    static std::vector<s32> channels() { return {ppmChannels, ppmChannels + MAX_PPM_IN_CHANNELS}; }
};

void expect_channels_near(const std::vector<s32>& got, const std::vector<s32>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t c = 0; c < want.size(); ++c) EXPECT_NEAR(got[c], want[c], kOneCount) << "channel " << c + 1;
}

TEST_F(PpmIn, LocksAtTheFourthFrameAfterAFirstGap) {
    trainer().set_channels({1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500});
    EXPECT_EQ(sync_in_frames(1, 5), (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(ppmin_num_channels, 8);
}

TEST_F(PpmIn, DecodesPulseWidthsAgainstCentreAndDelta) {
    trainer().set_channels({1500, 1900, 1100, 1000, 2000, 1700, 1300, 1550});
    run_to_frame(6, sim::ms(20));
    ASSERT_EQ(ppmSync, 1);
    expect_channels_near(channels(), {0, 10000, -10000, -12500, 12500, 5000, -5000, 1250});
}

TEST_F(PpmIn, TwelveChannelsLockAtTwelveAndFillTheEightEntries) {
    trainer().set_channels({1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 1900, 1900, 1900});
    run_to_frame(6, sim::ms(20));
    ASSERT_EQ(ppmSync, 1);
    EXPECT_EQ(ppmin_num_channels, 12);
    expect_channels_near(channels(), {-10000, -7500, -5000, -2500, 0, 2500, 5000, 7500});
}

TEST_F(PpmIn, AChangeOfChannelCountDropsTheLockUntilTheNewCountIsFound) {
    trainer().set_channels({1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500});
    run_to_frame(6);
    ASSERT_EQ(ppmSync, 1);
    trainer().set_channels({1900, 1900, 1900, 1900, 1900, 1900});
    // The first short frame ends at the gap before the next: the lock goes
    // there; four frames are counted after it, the fourth confirming the third.
    EXPECT_EQ(sync_in_frames(trainer().frames() + 1, 7), (std::vector<int>{1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(ppmin_num_channels, 6);
    run_for(sim::ms(20));
    expect_channels_near(channels(), {10000, 10000, 10000, 10000, 10000, 10000, 0, 0});
}

TEST_F(PpmIn, ZeroDeltaDecodesEveryChannelToZero) {
    Model.ppmin_deltapw = 0;
    trainer().set_channels({1100, 1900, 1300, 1700, 2000, 1000, 1500, 1600});
    run_to_frame(6, sim::ms(20));
    ASSERT_EQ(ppmSync, 1);
    EXPECT_EQ(channels(), std::vector<s32>(MAX_PPM_IN_CHANNELS, 0));
}

TEST_F(PpmIn, SingleChannelFramesNeverLock) {
    trainer().set_channels({1500});
    EXPECT_EQ(sync_in_frames(1, 8), std::vector<int>(8, 0));
}

TEST_F(PpmIn, StartSetsTimerOneUpAgainAfterThePulseOutputRanOnIt) {
    PPMin_Stop();
    // What the PPM output leaves behind: 1 MHz counting, a short period.
    timer_set_prescaler(TIM1, 71);
    timer_set_period(TIM1, 22500);
    timer_generate_event(TIM1, TIM_EGR_UG);
    timer_enable_counter(TIM1);
    PPMin_Start();
    run_for(sim::ms(5));
    trainer().set_channels({1900, 1100, 1500, 1500, 1500, 1500, 1500, 1500});
    run_to_frame(6, sim::ms(20));
    ASSERT_EQ(ppmSync, 1);
    expect_channels_near(channels(), {10000, -10000, 0, 0, 0, 0, 0, 0});
}

u16 keep_running(void) { return 1000; }

TEST_F(PpmIn, StartStopsTheProtocolTimerOnlyForThePulseOutput) {
    struct Row {
        const char* name;
        u8 protocol;
        bool still_armed;
    } rows[] = {{"PPM output", PROTOCOL_PPM, false}, {"CRSF", PROTOCOL_CRSF, true}, {"none", PROTOCOL_NONE, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.protocol = r.protocol;
        CLOCK_StartTimer(1000, keep_running);
        PPMin_Start();
        EXPECT_EQ(timer_callback != nullptr, r.still_armed);
        CLOCK_StopTimer();
    }
}

TEST_F(PpmIn, StopDropsTheLockAndIgnoresFurtherEdges) {
    trainer().set_channels({1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500});
    run_to_frame(6);
    ASSERT_EQ(ppmSync, 1);
    PPMin_Stop();
    EXPECT_EQ(ppmSync, 0);
    trainer().set_channels({1900, 1900, 1900, 1900, 1900, 1900, 1900, 1900});
    const uint64_t edges = dispatches(qvtest::kVecExti9_5);
    run_to_frame(trainer().frames() + 6);
    EXPECT_EQ(ppmSync, 0);
    EXPECT_EQ(dispatches(qvtest::kVecExti9_5), edges);
    expect_channels_near(channels(), std::vector<s32>(MAX_PPM_IN_CHANNELS, 0));
}

// The trainer's channels reach the outputs through the mixer, from the 5 ms
// tick, in each of the three modes.
TEST_F(PpmIn, MixerUsesTheDecodedChannelsInEachTrainerMode) {
    constexpr u8 kSwitchChannel = 15;  // output 16 acts as the trainer switch
    struct Row {
        const char* name;
        PPMInMode mode;
        int switch_percent;
        u8 src;  // what drives output 1
        s8 map0, map1;
        s32 expected;
    } rows[] = {
        {"Channel: trainer 1 replaces output 1", PPM_IN_TRAIN1, 100, 0, 0, -1, 10000},
        {"Channel, switch off: the model's own line", PPM_IN_TRAIN1, -100, 0, 0, -1, -5000},
        {"Stick: trainer 2 replaces input 1", PPM_IN_TRAIN2, 100, 1, -1, 1, -10000},
        {"Stick, switch off: input 1 as it is", PPM_IN_TRAIN2, -100, 1, -1, 1, 0},
        {"Extend: trainer 3 as a source", PPM_IN_SOURCE, -100, SRC_PPM_FIRST + 2, -1, -1, 5000},
    };
    trainer().set_channels({1900, 1100, 1700, 1500, 1500, 1500, 1500, 1500});
    run_to_frame(6);
    ASSERT_EQ(ppmSync, 1);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_StartMixer();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (Mixer& m : Model.mixers) m = {};
        qvtest::open_limits();
        if (r.src) qvtest::add_line(r.src, 0);
        else qvtest::fixed_output(0, -50);
        qvtest::fixed_output(kSwitchChannel, r.switch_percent);
        Model.ppmin_mode = r.mode;
        Model.train_sw = SRC_CHANNEL_FIRST + kSwitchChannel;
        Model.num_ppmin_channels = 8;
        for (s8& m : Model.ppm_map) m = -1;
        Model.ppm_map[0] = r.map0;
        Model.ppm_map[1] = r.map1;
        run_for(sim::ms(20));
        EXPECT_NEAR(Channels[0], r.expected, kOneCount);
    }
}

}  // namespace
