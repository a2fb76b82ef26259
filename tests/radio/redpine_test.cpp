// The Redpine image through the protocol manager, on the simulated CC2500,
// heard by the simulated Redpine receiver.
#include <algorithm>

#include "misc/misc.h"
#include "radio/module_fixture.h"
#include "sim/peers/redpine_rx.h"

namespace {

// Checks the Redpine image against an identity and hop sequence computed here independently of the
// protocol's own code. The binding test compares them with what the receiver learned over the air;
// other tests load them into the receiver as text, so that data can flow without the bind of about
// 8 s. Timing is then judged from packet start times, and content from the receiver's data, lost
// and vtx events. Options have to be in Model before start(), except where a test changes the
// format on purpose while the protocol runs.
constexpr int kHops = 49;

// The identity and hop sequence worked out here from their definition.
u32 tx_id() {
    u32 seed = 0x7649ECA9;
    u8 uid[12];
    MCU_SerialNumber(uid, sizeof uid);
    // Stirs in the chip's serial number byte by byte, then the model's fixed ID, lowest byte
    // first. The order matters, as each call changes the seed for the next.
    for (u8 b : uid) rand32_r(&seed, b);
    for (int i = 0; i < 4; ++i) rand32_r(&seed, static_cast<u8>(Model.fixed_id >> (8 * i)));
    return rand32_r(&seed, 0);
}
// Draws channels from a linear congruential generator until 49 are accepted. Each accepted hop
// rules out at most three values, so 48 hops block no more than 144 of 255 and the loop can always
// find another.
std::vector<u8> hop_sequence(u32 r) {
    std::vector<u8> hops;
    while (hops.size() < kHops) {
        r = r * 1664525u + 1013904223u;
        // The + 1 gives 1 to 255 and keeps channel 0 free for binding.
        const int c = static_cast<int>((r >> 8) % 255 + 1);
        // Rejects duplicates and direct neighbours: once 100 is taken, 99, 100 and 101 are
        // refused.
        if (std::none_of(hops.begin(), hops.end(), [c](u8 h) { return std::abs(h - c) <= 1; }))
            hops.push_back(static_cast<u8>(c));
    }
    return hops;
}
std::string bound_state() {
    char id[8];
    // The receiver knows just the low 16 bits of the identity, written as four hex digits.
    std::snprintf(id, sizeof id, "%04x", static_cast<u16>(tx_id()));
    std::string s = std::string("redpine id=") + id + " hops=";
    const std::vector<u8> hops = hop_sequence(tx_id());
    for (int i = 0; i < kHops; ++i) s += (i ? "," : "") + std::to_string(hops[i]);
    return s;
}

// Positions in Model.proto_opts. Format 0 is fast and counts its loop time in 0.1 ms, so 20 is 2
// ms; format 1 is slow and counts in whole milliseconds.
enum { OPT_FORMAT, OPT_FAST, OPT_SLOW, OPT_VTX_BAND, OPT_VTX_CHANNEL, OPT_VTX_POWER, OPT_VTX_SEND };

class Redpine : public qvtest::RadioModules {
  protected:
    void SetUp() override {
        RadioModules::SetUp();
        use(PROTOCOL_REDPINE);
        PROTOCOL_GetOptions();  // writes the loop-time defaults
    }
    sim::RedpineRx& receiver(bool slow = false) {
        return listen(std::make_unique<sim::RedpineRx>(mcu().sched, board().air, slow));
    }
    void start() { PROTOCOL_Init(1); }
    void bind_now() {
        start();
        PROTOCOL_Bind();
    }
    std::vector<sim::Time> data_starts() const {
        std::vector<sim::Time> v;
        // Data and video transmitter packets are both 11 bytes long; 0x03 in byte 1 marks a bind
        // packet, which is left out.
        for (const sim::AirPacket& p : air)
            if (p.bytes.size() == 11 && p.bytes[1] != 0x03) v.push_back(p.start);
        return v;
    }
};

TEST_F(Redpine, BindTeachesTheReceiverTheHopsThenDataFollows) {
    sim::RedpineRx& r = receiver();
    bind_now();
    EXPECT_EQ(PROTOCOL_Binding(), BIND_FOREVER);
    run_for(sim::ms(1000));
    ASSERT_TRUE(r.bound());
    const std::vector<u8> hops = hop_sequence(tx_id());
    EXPECT_TRUE(std::equal(r.hops().begin(), r.hops().end(), hops.begin()));
    EXPECT_EQ(r.id(), static_cast<u16>(tx_id()));
    for (int i = 0; i < kHops; ++i) {
        EXPECT_NE(hops[i], 0) << "never the bind channel";
        for (int j = 0; j < i; ++j) EXPECT_GE(std::abs(hops[i] - hops[j]), 2) << i << " " << j;
    }
    // 2000 bind packets on the bind channel, 4 ms apart after the set-up slot.
    run_for(sim::ms(7500));
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    const size_t binds = std::count_if(air.begin(), air.end(), [](const sim::AirPacket& p) { return p.bytes[1] == 0x03; });
    EXPECT_EQ(binds, 2000u);
    for (const sim::AirPacket& p : air) {
        if (p.bytes[1] == 0x03) {
            ASSERT_EQ(p.channel, 0);
        }
    }
    // The slots that set the chip up return more than their work took: no
    // wait for a wrap of the 16-bit timer (65.5 ms) anywhere.
    for (size_t i = 1; i < air.size(); ++i)
        ASSERT_LT(air[i].start - air[i - 1].start, air[i].bytes[1] == 0x03 ? sim::us(4100) : sim::ms(60)) << i;
    // Read once the bind is over, so a calibration made while hopping would raise the count.
    const unsigned cals = board().cc2500.calibrations();
    run_for(sim::ms(500));
    EXPECT_GT(with("data ").size(), 200u);
    EXPECT_TRUE(with("lost").empty());
    EXPECT_EQ(board().cc2500.calibrations(), cals) << "no calibration per packet after the bind";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Redpine, ReceiverFollowsTheHopsWithoutLoss) {
    // An unbound state must be refused; the same receiver then takes the bound one.
    EXPECT_FALSE(receiver().load("redpine unbound"));
    ASSERT_TRUE(rx->load(bound_state()));
    start();
    run_for(sim::ms(300));
    const auto data = with("data ");
    ASSERT_GT(data.size(), 100u);
    EXPECT_EQ(data[0]->text.substr(0, 11), "data hop=0 ");
    // 50 % 49 = 1: packet 49 is on hop 0 again and packet 50 on hop 1.
    EXPECT_EQ(data[50]->text.substr(0, 11), "data hop=1 ") << "49 hops, then round again";
    EXPECT_TRUE(with("lost").empty());
    const auto starts = data_starts();
    for (size_t i = 1; i < starts.size(); ++i) ASSERT_EQ(starts[i] - starts[i - 1], sim::us(2000)) << i;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace

namespace {

// Starts each test with a receiver that already knows the hops, so data is heard from the first
// packets on.
class RedpineData : public Redpine {
  protected:
    void SetUp() override {
        Redpine::SetUp();
        ASSERT_TRUE(receiver().load(bound_state()));
    }
    // Runs the format with the loop-time option `loop` for `span` and
    // returns the gaps between packet starts.
    std::vector<sim::Time> gaps(int format, int loop, sim::Time span) {
        Model.proto_opts[OPT_FORMAT] = static_cast<s16>(format);
        // Each format has its own loop-time option, so the value goes to the one this format
        // reads.
        Model.proto_opts[format ? OPT_SLOW : OPT_FAST] = static_cast<s16>(loop);
        start();
        run_for(span);
        const auto s = data_starts();
        std::vector<sim::Time> g;
        // Gap i lies between packets i and i + 1; callers leave gap 0 out of their period checks.
        for (size_t i = 1; i < s.size(); ++i) g.push_back(s[i] - s[i - 1]);
        return g;
    }
};

TEST_F(RedpineData, ChannelValuesAcrossTheRange) {
    struct Row {
        int percent;
        // The slope is 7.5 per percent around 1024: 100 % gives 1774 and 1 % gives 1031 after
        // truncation. 150 % would give 2149 and -150 % would give -101, so they are held at 2046
        // and 10. Channels 5 to 16 are single bits, set above 0 %.
        int proportional, bit;
    } rows[] = {{-150, 10, 0}, {-100, 274, 0}, {0, 1024, 0}, {1, 1031, 1}, {100, 1774, 1}, {150, 2046, 1}};
    start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        all_channels(r.percent);
        run_for(sim::ms(20));
        const std::vector<int> c = last_channels();
        ASSERT_EQ(c.size(), 16u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], r.proportional) << "channel " << i + 1;
        for (int i = 4; i < 16; ++i) EXPECT_EQ(c[i], r.bit) << "channel " << i + 1;
    }
}

TEST_F(RedpineData, PacketPeriodEqualsTheLoopTime) {
    struct Row {
        const char* name;
        int format, loop;
        sim::Time period, span;
    } rows[] = {
        {"fast default", 0, 20, sim::us(2000), sim::ms(100)},
        {"fast 25 ms", 0, 250, sim::us(25000), sim::ms(300)},
        {"slow default", 1, 19, sim::ms(19), sim::ms(400)},
        // Beyond the 16-bit timer: waited out over several callbacks.
        {"slow 66 ms", 1, 66, sim::ms(66), sim::ms(800)},
        {"slow 250 ms", 1, 250, sim::ms(250), sim::ms(2000)},
        // Shorter than a packet takes on air: the data slot is kept.
        {"fast 0.1 ms", 0, 1, sim::us(1050), sim::ms(50)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // data_starts() reads the whole list, so packets of the last row would add a false gap.
        air.clear();
        warnings.clear();
        const std::vector<sim::Time> g = gaps(r.format, r.loop, r.span);
        // The slowest row fits about eight packets into its 2 s, so four gaps is a floor that each
        // row can meet.
        ASSERT_GE(g.size(), 4u);
        // Within a microsecond: the callbacks' own bus traffic varies by nanoseconds.
        for (size_t i = 1; i < g.size(); ++i) ASSERT_NEAR(double(g[i]), double(r.period), 1000.0) << i;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        PROTOCOL_DeInit();
    }
}

TEST_F(RedpineData, LateMixerLengthensTheLeadAndKeepsThePeriod) {
    // Makes the EXTI1 handler cost 120 us of simulated time, which delays the mixer result the
    // packet waits for.
    mcu().charge_handler(qvtest::kVecExti1, sim::us(120));
    const std::vector<sim::Time> g = gaps(0, 20, sim::ms(600));
    // Taken back before the first assertion, so a failing one cannot leave the charge in place.
    mcu().charge_handler(qvtest::kVecExti1, 0);
    ASSERT_GT(g.size(), 250u);
    for (size_t i = 1; i < g.size(); ++i) ASSERT_EQ(g[i], sim::us(2000)) << i;
    EXPECT_EQ(mixer_sync, MIX_DONE) << "the lead has grown past the mixer's time";
    EXPECT_TRUE(with("lost").empty());
}

TEST_F(RedpineData, LossIsReportedAndTheLinkRecovers) {
    start();
    run_for(sim::ms(100));
    board().air.set_loss(30);
    run_for(sim::ms(400));
    const size_t lost = with("lost").size();
    // 400 ms hold about 200 packets, and 30 % of them is 60; the bounds leave room for chance.
    EXPECT_GT(lost, 40u);
    EXPECT_LT(lost, 100u);
    board().air.set_loss(0);
    // Forgets the losses so far, so that one after the link is restored fails the test.
    events.clear();
    run_for(sim::ms(400));
    EXPECT_GT(with("data ").size(), 150u);
    EXPECT_TRUE(with("lost").empty()) << with("lost").front()->text;
}

TEST_F(RedpineData, FormatChangeWhileRunningSetsTheChipUpOnce) {
    start();
    run_for(sim::ms(50));
    // Changed without a new PROTOCOL_Init: the running protocol has to notice it by itself.
    Model.proto_opts[OPT_FORMAT] = 1;
    run_for(sim::ms(200));
    // Counted after the switch has settled; a set-up repeated in each slot would raise it in the
    // next 200 ms.
    const unsigned cals = board().cc2500.calibrations();
    run_for(sim::ms(200));
    EXPECT_EQ(board().cc2500.calibrations(), cals);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const auto s = data_starts();
    EXPECT_EQ(s.back() - s[s.size() - 2], sim::ms(19));
    // A missed timer compare would cost a full 65.5 ms wrap, so a 60 ms limit exposes it.
    for (size_t i = 1; i < s.size(); ++i) ASSERT_LT(s[i] - s[i - 1], sim::ms(60)) << "no timer wrap at " << i;
}

TEST_F(RedpineData, VideoTransmitterBurstEndsByItself) {
    Model.proto_opts[OPT_VTX_SEND] = 1;
    Model.proto_opts[OPT_VTX_BAND] = 4;
    start();
    run_for(sim::ms(1200));
    const auto vtx = with("vtx ");
    ASSERT_EQ(vtx.size(), 21u);
    EXPECT_NE(vtx[0]->text.find("band=4"), std::string::npos) << vtx[0]->text;
    // The protocol clears the request in the model itself, which is what ends the burst.
    EXPECT_EQ(Model.proto_opts[OPT_VTX_SEND], 0);
    // Each packet sent was heard either as data or as a vtx event, so the burst cost none.
    EXPECT_EQ(with("data ").size() + vtx.size(), data_starts().size());
}

}  // namespace
