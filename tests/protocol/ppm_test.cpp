// The PPM module image through the pins: slot lengths and the frame period
// measured from the PA9 edges the timer and its DMA produce.
#include <cstdio>

#include "mixer.h"
#include "protocol/protocol_fixture.h"
#include "sim/observers/ppm_decoder.h"
#include "sim/observers/vcd.h"

namespace {

using qvtest::module_image;

struct Edge {
    sim::Time t;
    bool level;
};

class Ppm : public qvtest::ProtocolFixture {
  protected:
    enum { CENTER, DELTA, NOTCH, PERIOD, POLARITY };
    void SetUp() override {
        ProtocolFixture::SetUp();
        serve(PROTOCOL_PPM, module_image("ppm.mod"));
        Model.protocol = PROTOCOL_PPM;
        Model.num_channels = 3;
        for (s32& c : Channels) c = 0;
        mcu().gpio[0].listen([this](int pin, bool level) {
            if (pin == 9) edges.push_back({now(), level});
        });
    }
    void TearDown() override { PROTOCOL_DeInit(); }
    void set_options(s16 center, s16 delta, s16 notch, s16 period, s16 polarity) {
        const s16 opts[] = {center, delta, notch, period, polarity};
        for (int i = 0; i < 5; ++i) Model.proto_opts[i] = opts[i];
    }
    // Starts of the pulses (edges into the active level), from `from` on.
    std::vector<sim::Time> pulse_starts(bool active_high, sim::Time from) const {
        std::vector<sim::Time> t;
        for (const Edge& e : edges)
            if (e.level == active_high && e.t >= from) t.push_back(e.t);
        return t;
    }
    static double us_between(sim::Time a, sim::Time b) { return static_cast<double>(b - a) / 1000.0; }
    std::vector<Edge> edges;
};

TEST_F(Ppm, ChannelCountFollowsTheOptions) {
    struct Row {
        const char* name;
        s16 center, delta, notch, period;
        int numchan;
    } rows[] = {
        {"options never shown", 0, 0, 0, 0, 10},
        {"defaults", 1100, 400, 400, 22500, 11},
        {"short frame, wide slots", 1800, 700, 500, 10000, 3},
        {"narrow slots cap at 16", 1000, 100, 100, 30000, 16},
    };
    PROTOCOL_Load(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        set_options(r.center, r.delta, r.notch, r.period, 0);
        EXPECT_EQ(PROTOCOL_NumChannels(), r.numchan);
    }
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    EXPECT_EQ(PROTOCOL_GetChannelMap(), nullptr);
}

TEST_F(Ppm, OptionsWriteTheirDefaultsOnlyWhileUnset) {
    PROTOCOL_Load(1);
    Model.proto_opts[POLARITY] = 1;
    const char** opts = PROTOCOL_GetOptions();
    ASSERT_NE(opts, nullptr);
    EXPECT_STREQ(opts[0], "Center PW");
    EXPECT_STREQ(opts[3], "3276810");
    const s16 expected[] = {1100, 400, 400, 22500, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Model.proto_opts[i], expected[i]) << i;
    Model.proto_opts[DELTA] = 500;
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[DELTA], 500);
}

TEST_F(Ppm, SlotWidthsAndFramePeriodFromThePin) {
    struct Row {
        const char* name;
        s16 polarity;
        bool active_high;
    } rows[] = {{"normal: low-going pulses", 0, false}, {"inverted: high-going pulses", 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        edges.clear();
        set_options(1100, 400, 400, 22500, r.polarity);
        Channels[0] = -10000;
        Channels[1] = 0;
        Channels[2] = 10000;
        const sim::Time start = now();
        PROTOCOL_Init(1);
        run_for(sim::ms(55));
        // From the second frame on: before the first, the line was not driven.
        const std::vector<sim::Time> starts = pulse_starts(r.active_high, start + sim::ms(20));
        ASSERT_EQ(starts.size(), 8u);  // 3 channels + the final slot, two frames
        const double expected[] = {1100, 1500, 1900};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(us_between(starts[i], starts[i + 1]), expected[i], 1.0) << i;
        EXPECT_NEAR(us_between(starts[0], starts[4]), 22500.0, 0.001);
        // Each pulse is the notch long; the line rests inactive in between.
        for (const Edge& e : edges) {
            if (e.t > starts[0] && e.t < starts[1] && e.level != r.active_high) {
                EXPECT_NEAR(us_between(starts[0], e.t), 400.0, 1.0);
            }
        }
        EXPECT_EQ(mcu().gpio[0].level(9), !r.active_high);
        EXPECT_EQ(dispatches(16 + 13), 0u) << "no interrupt per slot or per frame";
        PROTOCOL_DeInit();
    }
}

// Options edited by hand can ask for slots shorter than their pulse, or for
// more channels than the frame holds: every slot stays its pulse plus 100 us
// or more (a receiver must see the line go back between two pulses), and the
// frame grows so that the line rests at least 3 ms after the last pulse.
TEST_F(Ppm, SlotsAndFrameStayReadableWhateverTheOptions) {
    struct Row {
        const char* name;
        s16 center, delta, notch, period;
        u8 channels;
        s32 percent;
        double slot_us, frame_us;
    } rows[] = {
        {"as set", 1100, 400, 400, 22500, 8, 0, 1500, 22500},
        {"slot shorter than its pulse", 1000, 700, 100, 22500, 8, -150, 200, 22500},
        {"wide pulse", 1000, 700, 500, 22500, 4, -150, 600, 22500},
        {"16 channels at the defaults", 1100, 400, 400, 22500, 16, 0, 1500, 16 * 1500 + 400 + 3000},
        {"16 channels at full travel", 1100, 400, 400, 22500, 16, 100, 1900, 16 * 1900 + 400 + 3000},
        {"rest of exactly 3 ms", 1000, 100, 200, 10400, 6, 0, 1200, 10400},
        {"rest 1 us short of 3 ms", 1000, 100, 200, 10399, 6, 0, 1200, 10400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        edges.clear();
        set_options(r.center, r.delta, r.notch, r.period, 1);
        Model.num_channels = r.channels;
        for (s32& c : Channels) c = r.percent * 100;
        const sim::Time start = now();
        PROTOCOL_Init(1);
        run_for(sim::ms(120));
        PROTOCOL_DeInit();
        // A frame starts after the rest, the one slot of 3 ms and more.
        const std::vector<sim::Time> starts = pulse_starts(true, start);
        size_t f = 1;
        while (f < starts.size() && us_between(starts[f - 1], starts[f]) < 3000) ++f;
        const size_t pulses = r.channels + 1u;
        ASSERT_GE(starts.size(), f + 2 * pulses);
        for (size_t i = f; i < f + r.channels; ++i)
            EXPECT_NEAR(us_between(starts[i], starts[i + 1]), r.slot_us, 1.0) << i - f;
        // To the 72 MHz clock that starts the frame.
        EXPECT_NEAR(us_between(starts[f], starts[f + pulses]), r.frame_us, 0.02);
    }
}

TEST_F(Ppm, DecoderReadsTheTrainBack) {
    sim::PpmDecoder decoder(mcu().gpio[0], 9);
    set_options(1000, 500, 300, 12000, 1);
    Model.num_channels = 4;
    Channels[0] = 5000;
    Channels[3] = -2000;
    PROTOCOL_Init(1);
    run_for(sim::ms(40));
    ASSERT_GE(decoder.frames(), 2u);
    EXPECT_EQ(decoder.last().slots_us, (std::vector<uint32_t>{1550, 1300, 1300, 1200}));
    EXPECT_EQ(decoder.last().period, sim::us(12000));
}

TEST_F(Ppm, DeInitGivesThePinBackToTheUart) {
    set_options(1100, 400, 400, 22500, 0);
    PROTOCOL_Init(1);
    run_for(sim::ms(5));
    EXPECT_FALSE(mcu().usart1.enabled());
    PROTOCOL_DeInit();
    EXPECT_TRUE(mcu().usart1.transmitting());
    EXPECT_FALSE(mcu().tim1.running());
    const size_t seen = edges.size();
    run_for(sim::ms(50));
    EXPECT_EQ(edges.size(), seen);
    EXPECT_TRUE(mcu().gpio[0].level(9));  // the UART's idle level
}

TEST_F(Ppm, TrainerInputModeLeavesPinAndUartAlone) {
    Model.ppmin_mode = PPM_IN_TRAIN1;
    set_options(1100, 400, 400, 22500, 0);
    const uint32_t cr1 = mcu().usart1.cr1();
    PROTOCOL_Init(1);
    run_for(sim::ms(50));
    EXPECT_TRUE(edges.empty());
    EXPECT_FALSE(mcu().tim1.running());
    EXPECT_EQ(mcu().usart1.cr1(), cr1);
    PROTOCOL_DeInit();
    EXPECT_EQ(mcu().usart1.cr1(), cr1);
    EXPECT_TRUE(edges.empty());
}

TEST_F(Ppm, MoreChannelsThanAFrameHoldsAreCut) {
    set_options(1000, 100, 100, 30000, 1);
    Model.num_channels = 40;  // as a hand-edited model file may say
    PROTOCOL_Init(1);
    run_for(sim::ms(25));
    EXPECT_EQ(pulse_starts(true, 0).size(), 17u);
}

TEST_F(Ppm, VcdTraceShowsThePulses) {
    std::FILE* out = std::tmpfile();
    {
        sim::Vcd vcd(mcu(), out, {{0, 9}});
        set_options(1100, 400, 400, 22500, 0);
        PROTOCOL_Init(1);
        run_for(sim::ms(5));
    }
    std::rewind(out);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    std::fclose(out);
    EXPECT_NE(text.find("$timescale 1ns $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ! PA9 $end"), std::string::npos);
    const size_t first = text.find("\n0!\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("\n1!\n", first), std::string::npos);
}

}  // namespace
