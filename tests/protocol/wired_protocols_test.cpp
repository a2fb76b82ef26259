// CRSF, SBUS and SUMD on the module port: what leaves the simulated USART1,
// when, and with which line settings.
#include <algorithm>
#include <string>
#include <vector>

#include "cm3/nvic.h"
#include "config/model.h"
#include "mixer.h"
#include "protocol/crsf_uart.h"
#include "protocol/sbus_uart.h"
#include "protocol/sumd_uart.h"
#include "sim/observers/wired_frames.h"
#include "support/module_port.h"
#include "support/mixer_lines.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

using Cmds = uintptr_t (*)(ProtoCmds);

// Reported once the last byte is out.
struct Frame {
    // Gaps are measured from start to start, which makes them the period whatever the line rate.
    sim::Time start;
    std::vector<uint8_t> bytes;
};

// One protocol, driven through its command function with no manager or loader in between.
struct Wired {
    const char* name;
    Cmds cmds;
    u32 period_us;
    size_t frame_len;  // at 8 channels
};
// The order matters: the line settings in the first test are matched by position, and the 11-bit
// test takes the first two rows and expects SBUS to be the second.
const Wired kProtocols[] = {
    {"CRSF", CRSF_Cmds, 4000, 26},
    {"SBUS", SBUS_Cmds, 14000, 25},
    {"SUMD", SUMD_Cmds, 10000, 21},
};

// Calls the protocols' command functions directly on a simulated port. start() and stop() stand in
// for the manager, the USART observer fills `frames`, and the helpers turn frames and timer
// interrupts into times to compare.
class WiredPort : public qvtest::ModulePort {
  protected:
    void SetUp() override {
        ModulePort::SetUp();
        usart().on_frame([this](sim::Time t, const std::vector<uint8_t>& b) { frames.push_back({t, b}); });
    }
    static sim::Usart& usart() { return mcu().usart1; }
    // What the protocol manager does around a module's start and stop.
    static void start(Cmds cmds, ProtoCmds how = PROTOCMD_INIT) {
        CLOCK_StartMixer();
        cmds(how);
    }
    static void stop(Cmds cmds) {
        // The timer stops before the module does, so no protocol callback can run while the module
        // shuts down.
        CLOCK_StopTimer();
        cmds(PROTOCMD_DEINIT);
        CLOCK_StartMixer();
    }
    // Gives one gap fewer than there are frames from index `from` on. With fewer than two frames
    // the result is empty and a loop over it checks nothing, so tests check the frame count as
    // well.
    std::vector<sim::Time> frame_gaps(size_t from = 0) const {
        std::vector<sim::Time> gaps;
        for (size_t i = from + 1; i < frames.size(); ++i) gaps.push_back(frames[i].start - frames[i - 1].start);
        return gaps;
    }
    // Times of the protocol timer callbacks during `span`, to the microsecond.
    std::vector<sim::Time> callback_times(sim::Time span) {
        std::vector<sim::Time> at;
        const sim::Time end = now() + span;
        // Counting starts from the present total, so interrupts from before the call are left out.
        uint64_t seen = dispatches(qvtest::kVecTim4);
        while (now() < end) {
            // Steps by one microsecond and watches the TIM4 interrupt count. Two callbacks within
            // the same step would be recorded as one.
            run_for(sim::us(1));
            if (dispatches(qvtest::kVecTim4) != seen) {
                seen = dispatches(qvtest::kVecTim4);
                // Times are in nanoseconds. Rounding down, say 1050400 to 1050000, lets
                // differences be compared with whole microseconds.
                at.push_back(now() / 1000 * 1000);
            }
        }
        return at;
    }
    std::vector<Frame> frames;
};

TEST_F(WiredPort, EachProtocolSendsWholeFramesAtItsPeriodWithItsLineSettings) {
    struct Line {
        u32 rate;
        int bits;
        char parity;
        const char* stop;
        bool half_duplex;
    };
    // Same order as kProtocols, since both are indexed by p.
    const Line lines[] = {{400000, 8, 'N', "1", true}, {100000, 8, 'E', "2", false}, {115200, 8, 'N', "1", false}};
    for (size_t p = 0; p < 3; ++p) {
        const Wired& w = kProtocols[p];
        SCOPED_TRACE(w.name);
        frames.clear();
        start(w.cmds);
        run_for(sim::ms(100));
        const sim::Usart::Settings s = usart().settings();
        EXPECT_EQ(s.rate, lines[p].rate);
        EXPECT_EQ(s.bits, lines[p].bits);
        EXPECT_EQ(s.parity, lines[p].parity);
        EXPECT_STREQ(s.stop, lines[p].stop);
        EXPECT_EQ(s.half_duplex, lines[p].half_duplex);
        // One less than the periods that fit in 100 ms, as the first frame starts late and the
        // last may be unfinished: at least 24 for CRSF, 6 for SBUS and 9 for SUMD.
        ASSERT_GE(frames.size(), 100000 / w.period_us - 1);
        // The first frame follows the start by the 1 ms wait and the 50 us lead.
        EXPECT_NEAR(static_cast<double>(frames[0].start - (now() - sim::ms(100))), 1050e3, 1e3);
        for (const Frame& f : frames) {
            EXPECT_EQ(f.bytes.size(), w.frame_len);
            const auto decoded = sim::decode_wired_frame(f.bytes);
            ASSERT_TRUE(decoded);
            EXPECT_STREQ(decoded->protocol, w.name);
            // No mixer line is set up in this test, so the first channel is centred.
            EXPECT_EQ(decoded->percent[0], 0);
        }
        for (sim::Time gap : frame_gaps()) EXPECT_EQ(gap, sim::us(w.period_us));
        stop(w.cmds);
        // Lets a frame still on the wire finish here, before the next pass clears the list.
        run_for(sim::ms(20));
    }
}

// Full deflection at the +-150 % end points stays at the ends of the field.
TEST_F(WiredPort, ElevenBitFramesCarryTheMixerOutputsLimitedToTheField) {
    qvtest::open_limits();
    qvtest::fixed_output(0, -100);
    qvtest::fixed_output(2, 100);
    qvtest::fixed_output(6, -150);
    qvtest::fixed_output(7, 150);
    qvtest::fixed_output(8, 100);  // beyond the model's 8 channels
    // Each field is 992 + 8 per percent: 100 % gives 1792 and -100 % gives 192. At 150 % the sum
    // is 2192, limited to 2047, and at -150 % it is -208, limited to 0. The ninth field stays at
    // 992 although output 8 is at 100 %, because the model has 8 channels.
    const u16 want[16] = {192, 992, 1792, 992, 992, 992, 0, 2047, 992, 992, 992, 992, 992, 992, 992, 992};
    // CRSF and SBUS only; SUMD doesn't use 11-bit fields.
    for (size_t p = 0; p < 2; ++p) {
        const Wired& w = kProtocols[p];
        SCOPED_TRACE(w.name);
        frames.clear();
        start(w.cmds);
        // Leaves room for exactly two frames. CRSF runs 9 ms, just short of its third frame at
        // 9.05 ms. SBUS runs 19 ms, and its second frame goes from 15.05 to 18.05 ms.
        run_for(sim::us(w.period_us + 5000));
        ASSERT_EQ(frames.size(), 2u);
        const auto decoded = sim::decode_wired_frame(frames[1].bytes);
        ASSERT_TRUE(decoded);
        for (int c = 0; c < 16; ++c) EXPECT_EQ(decoded->values[c], want[c]) << "channel " << c + 1;
        stop(w.cmds);
    }
    // Still holds the frames of the last pass, SBUS, since the list is cleared only at the start
    // of a pass.
    const std::vector<uint8_t>& f = frames[1].bytes;
    EXPECT_EQ(f[24], 0);  // SBUS end byte
}

TEST_F(WiredPort, CrsfCrcCoversTypeAndChannelsOnly) {
    qvtest::fixed_output(0, 50);
    start(CRSF_Cmds);
    // The first frame starts at 1.05 ms and takes 0.65 ms, and the next isn't due until 5.05 ms.
    run_for(sim::ms(2));
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t>& f = frames[0].bytes;
    // Bytes 0 and 1 are address and length, byte 2 the type, 3 to 24 the channels and 25 the CRC.
    // It therefore covers 1 + 22 = 23 bytes from offset 2.
    EXPECT_EQ(f[25], crsf_crc8(f.data() + 2, 23));
    // The CRC over the whole frame has to differ, or the check above couldn't tell the two ranges
    // apart.
    EXPECT_NE(f[25], crsf_crc8(f.data(), 25));
}

TEST_F(WiredPort, CrsfOptionsPickTheRateAndTheDuplex) {
    struct Row {
        const char* name;
        s16 rate_opt, duplex_opt;
        u32 rate;
        bool half;
    } rows[] = {
        {"400K half", 0, 0, 400000, true},
        {"1.87M full", 1, 1, 1870000, false},
        {"2.00M half", 2, 0, 2000000, true},
        {"2.25M full", 3, 1, 2250000, false},
    };
    // Transmitter and receiver enable bits of the USART's CR1 register.
    constexpr u32 kTe = 1u << 3, kRe = 1u << 2;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.proto_opts[0] = r.rate_opt;
        // Index 3 is Duplex, the fourth entry in the option table, where 0 means half and 1 means
        // full.
        Model.proto_opts[3] = r.duplex_opt;
        frames.clear();
        start(CRSF_Cmds);
        run_for(sim::ms(10));
        // BRR rounding at 72 MHz leaves the fast rates within 3 %.
        EXPECT_NEAR(usart().settings().rate, r.rate, r.rate * 0.03);
        EXPECT_EQ(usart().settings().half_duplex, r.half);
        // Between frames a half-duplex line only listens.
        EXPECT_EQ(usart().cr1() & (kTe | kRe), r.half ? kRe : kTe | kRe);
        EXPECT_EQ(frames.size(), 3u);  // 1.05, 5.05 and 9.05 ms
        // The port has to be back at its defaults after each row, whichever rate and duplex the
        // row used.
        stop(CRSF_Cmds);
        EXPECT_EQ(usart().settings().rate, 115200u);
        EXPECT_FALSE(usart().settings().half_duplex);
    }
}

// An id above 63 becomes 0; it is neither limited nor wrapped. The row with 100 shows this, as
// limiting would give 63 and wrapping at 64 would give 36.
TEST_F(WiredPort, CrsfKeepsModelIdsUpTo63) {
    struct Row {
        const char* name;
        u32 id, after;
    } rows[] = {{"0", 0, 0}, {"63", 63, 63}, {"64", 64, 0}, {"100", 100, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.fixed_id = r.id;
        start(CRSF_Cmds);
        // No simulated time passes after the start, so it is the init command itself that corrects
        // the id.
        EXPECT_EQ(Model.fixed_id, r.after);
        stop(CRSF_Cmds);
    }
}

// These commands are answered without a start, so menus can ask a protocol that isn't running.
TEST_F(WiredPort, CommandAnswers) {
    struct Row {
        const char* name;
        Cmds cmds;
        uintptr_t autobind, numchan, default_numchan, channelmap;
        const char* first_option;
    } rows[] = {
        {"CRSF", CRSF_Cmds, 0, 16, 8, 1, "Bit Rate"},
        {"SBUS", SBUS_Cmds, 1, 16, 8, 1, "Period (ms)"},
        {"SUMD", SUMD_Cmds, 1, 16, 8, 1, "Period (ms)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.cmds(PROTOCMD_CHECK_AUTOBIND), r.autobind);
        EXPECT_EQ(r.cmds(PROTOCMD_NUMCHAN), r.numchan);
        EXPECT_EQ(r.cmds(PROTOCMD_DEFAULT_NUMCHAN), r.default_numchan);
        EXPECT_EQ(r.cmds(PROTOCMD_CHANNELMAP), r.channelmap);
        EXPECT_EQ(r.cmds(PROTOCMD_TELEMETRYSTATE), 0u);
        EXPECT_EQ(r.cmds(PROTOCMD_CURRENT_ID), 0u);
        // The table's address travels as the integer result of the command and has to be cast
        // back.
        const auto* opts = reinterpret_cast<const char* const*>(r.cmds(PROTOCMD_GETOPTIONS));
        ASSERT_NE(opts, nullptr);
        EXPECT_STREQ(opts[0], r.first_option);
    }
}

TEST_F(WiredPort, CrsfOptionTableListsItsFourOptions) {
    const auto* opts = reinterpret_cast<const char* const*>(CRSF_Cmds(PROTOCMD_GETOPTIONS));
    std::vector<std::string> names;
    std::vector<size_t> counts;
    // The table is flat: an option's name, its values, a null, then the next name, and a null in
    // place of a name at the end. The inner loop stops on the null after the values and the outer
    // ++i steps over it. Bit Rate sits at 0 with values at 1 to 4 and its null at 5, so the next
    // name is at 6.
    for (size_t i = 0; opts[i]; ++i) {
        names.emplace_back(opts[i]);
        size_t n = 0;
        while (opts[++i]) ++n;
        counts.push_back(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bit Rate", "Show Hidden", "ELRS Arm", "Duplex"}));
    EXPECT_EQ(counts, (std::vector<size_t>{4, 2, 11, 2}));
    EXPECT_EQ(Model.proto_opts[0], 0);  // no defaults written
}

// A stored 0 counts as unset and is replaced when the options are asked for. Any other value in
// these rows, such as 7, is kept.
TEST_F(WiredPort, PeriodOptionDefaultsAreWrittenOnlyWhenUnset) {
    struct Row {
        const char* name;
        Cmds cmds;
        s16 before, after;
    } rows[] = {
        {"SBUS unset", SBUS_Cmds, 0, 14}, {"SUMD unset", SUMD_Cmds, 0, 10},
        {"SBUS set", SBUS_Cmds, 7, 7},    {"SUMD set", SUMD_Cmds, 12, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.proto_opts[0] = r.before;
        const auto* opts = reinterpret_cast<const char* const*>(r.cmds(PROTOCMD_GETOPTIONS));
        EXPECT_EQ(Model.proto_opts[0], r.after);
        EXPECT_STREQ(opts[1], "6");
        EXPECT_STREQ(opts[2], "14");
        EXPECT_EQ(opts[3], nullptr);
        // The first null ends the option's values, this one ends the table.
        EXPECT_EQ(opts[4], nullptr);
    }
}

TEST_F(WiredPort, SbusPeriodOptionAppliesFromTheNextFrame) {
    start(SBUS_Cmds);
    run_for(sim::ms(33));  // frames at 1.05, 15.05 and 29.05 ms, 3 ms long
    ASSERT_EQ(frames.size(), 3u);
    // Changed at 33 ms, when the frame for 43.05 ms is already timed. Later ones follow at 50.05,
    // 57.05 and 64.05 ms, which gives one gap of 14 ms and three of 7 ms.
    Model.proto_opts[0] = 7;
    run_for(sim::ms(40));
    // The frame already timed when the option changed keeps the old period.
    EXPECT_EQ(frame_gaps(2), (std::vector<sim::Time>{sim::us(14000), sim::us(7000), sim::us(7000), sim::us(7000)}));
}

TEST_F(WiredPort, BindStartsSbusAndSumdLikeInit) {
    for (Cmds cmds : {SBUS_Cmds, SUMD_Cmds}) {
        frames.clear();
        start(cmds, PROTOCMD_BIND);
        // SBUS just makes the two frames asked for: the second ends at 18.05 ms, while a third
        // would start at 29.05 ms and end after the run.
        run_for(sim::ms(30));
        EXPECT_GE(frames.size(), 2u);
        stop(cmds);
        const sim::Usart::Settings line = usart().settings();
        EXPECT_EQ(line.rate, 115200u);
        EXPECT_EQ(line.parity, 'N');
        EXPECT_STREQ(line.stop, "1");
    }
}

// Unlike SBUS and SUMD, CRSF doesn't treat bind as a start. The wait spans five of its 4 ms
// periods.
TEST_F(WiredPort, CrsfBindStartsNothing) {
    CRSF_Cmds(PROTOCMD_BIND);
    run_for(sim::ms(20));
    EXPECT_TRUE(frames.empty());
}

TEST_F(WiredPort, TrainerInputModeLeavesThePortAlone) {
    Model.ppmin_mode = PPM_IN_TRAIN1;
    for (const Wired& w : kProtocols) {
        SCOPED_TRACE(w.name);
        start(w.cmds);
        run_for(sim::ms(30));
        EXPECT_TRUE(frames.empty());
        // With no callback installed nothing is scheduled for later either, so the silence isn't
        // just a matter of waiting longer.
        EXPECT_EQ(timer_callback, nullptr);
        EXPECT_EQ(usart().settings().rate, 115200u);
    }
}

// With the mixer held off, each callback finds it unfinished: the lead grows
// by 50 us a cycle up to 2000 us while the frames keep their period.
TEST_F(WiredPort, LateMixerLengthensTheLeadAndKeepsThePeriod) {
    for (const Wired& w : kProtocols) {
        SCOPED_TRACE(w.name);
        // The mixer runs in the EXTI1 interrupt. It is held off before the start so that even the
        // first cycle finds it unfinished.
        nvic_disable_irq(NVIC_EXTI1_IRQ);
        frames.clear();
        start(w.cmds);
        // The lead reaches 2000 us in cycle 39 (50 + 50 * 39). Running 45 periods therefore also
        // covers a few cycles at the limit.
        const std::vector<sim::Time> at = callback_times(sim::us(45 * w.period_us));
        ASSERT_GE(at.size(), 80u);
        // Callbacks come in pairs, the first opening a cycle and the second ending its lead. An
        // unpaired last one is skipped.
        for (size_t c = 0; c + 1 < at.size(); c += 2) {
            const sim::Time lead = at[c + 1] - at[c];
            const u32 want = std::min<u32>(50 + 50 * static_cast<u32>(c / 2), 2000);
            EXPECT_EQ(lead, sim::us(want)) << "cycle " << c / 2;
        }
        for (sim::Time gap : frame_gaps()) EXPECT_EQ(gap, sim::us(w.period_us));
        stop(w.cmds);
        // Enabled again only after the stop, so the mixer can't finish during the measured cycles.
        nvic_enable_irq(NVIC_EXTI1_IRQ);
    }
}

TEST_F(WiredPort, MixerOnTimeKeepsTheFirstLeadAndRunsBeforeEveryFrame) {
    start(CRSF_Cmds);
    const uint64_t mixer_runs = dispatches(qvtest::kVecExti1);
    const std::vector<sim::Time> at = callback_times(sim::ms(40));
    // Ten cycles of 4 ms with two callbacks each.
    ASSERT_EQ(at.size(), 20u);
    for (size_t c = 0; c + 1 < at.size(); c += 2) EXPECT_EQ(at[c + 1] - at[c], sim::us(50)) << "cycle " << c / 2;
    // One mixer run per cycle. The count was taken after the start, so earlier runs don't add to
    // it.
    EXPECT_EQ(dispatches(qvtest::kVecExti1) - mixer_runs, 10u);
    EXPECT_EQ(mixer_sync, MIX_DONE);
}

TEST_F(WiredPort, FrameDueWhileTheLineIsBusyIsDroppedNotQueued) {
    start(CRSF_Cmds);
    run_for(sim::ms(2));  // the first frame (1.05 ms) is out
    ASSERT_EQ(frames.size(), 1u);
    // 250 bytes at 400 kbit/s hold the line for 6.25 ms, over the 5.05 ms frame.
    static u8 blob[250];
    // Sent behind the protocol's back at 2 ms; 0 means the port accepted it.
    ASSERT_EQ(UART_Send(blob, sizeof blob), 0);
    run_for(sim::ms(10));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].bytes.size(), sizeof blob);
    // The frame due at 5.05 ms is lost and the next goes out on its normal slot at 9.05 ms, so the
    // starts lie two periods apart. A queued frame would have followed the blob at about 8.25 ms.
    EXPECT_EQ(frames[2].start - frames[0].start, sim::us(8000));
}

// A frame slower than the period: the next ones fall due while the first is
// still being read out of the frame buffer, which must not change under it.
TEST_F(WiredPort, FrameOnTheWireIsNotRewrittenByTheNextOne) {
    // Output 15 is sent only if the model has all 16 channels; otherwise its field would stay
    // centred.
    Model.num_channels = 16;
    qvtest::open_limits();
    qvtest::fixed_output(15, 100);  // the last field, the last bytes to go out
    start(SBUS_Cmds);
    run_for(sim::us(1100));  // the first frame has started
    UART_SetDataRate(9600);  // now 30 ms of frame against a 14 ms period
    // Turns output 15 round while the first frame is still on the wire. That frame must go on
    // showing 1792, and only the next one may show 192.
    Model.mixers[0].scalar = -100;
    run_for(sim::ms(80));
    // At 9600 baud the first frame lasts until about 32 ms, so those due at 15.05 and 29.05 ms are
    // dropped. The second goes out at 43.05 ms, three periods after the first.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(sim::decode_wired_frame(frames[0].bytes)->values[15], 1792);
    EXPECT_EQ(sim::decode_wired_frame(frames[1].bytes)->values[15], 192);
    EXPECT_EQ(frames[1].start - frames[0].start, sim::us(3 * 14000));
}

}  // namespace
