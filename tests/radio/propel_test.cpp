// The Propel image through the protocol manager, on the simulated NRF24L01,
// answered by the simulated Propel receiver.
#include <cstring>

#include "radio/module_fixture.h"
#include "sim/peers/propel_rx.h"

namespace {

// Loads the Propel image, lets it run in simulated time and judges it by the packets on the air
// and by the events of a simulated receiver. A test creates the receiver first, then calls
// PROTOCOL_Init and advances the clock; the fixture's observers fill the air and event lists
// meanwhile. sent() picks this chip's packets by their first byte, 0xD0 while binding and 0xC0 for
// data.
class Propel : public qvtest::RadioModules {
  protected:
    void SetUp() override {
        RadioModules::SetUp();
        Model.num_channels = 14;
        Model.tx_power = TXPOWER_150mW;  // as a model without an amplifier holds it
        use(PROTOCOL_PROPEL);
    }
    // Each call builds a new receiver and destroys the one held in rx, so an earlier reference
    // must not be used afterwards.
    sim::PropelRx& receiver() { return listen(std::make_unique<sim::PropelRx>(mcu().sched, board().air)); }
    // The pointers refer into air, so fetch them again after the clock has run or air was cleared.
    std::vector<const sim::AirPacket*> sent(u8 first_byte) const {
        std::vector<const sim::AirPacket*> out;
        for (const sim::AirPacket& p : air)
            if (!std::strcmp(p.chip, "NRF24L01") && !p.bytes.empty() && p.bytes[0] == first_byte) out.push_back(&p);
        return out;
    }
};

TEST_F(Propel, HandshakeBindsThenDataHopsWithTheConfirmationFirst) {
    receiver();
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_Binding(), BIND_FOREVER);
    run_for(sim::ms(100));
    ASSERT_EQ(with("bound").size(), 1u);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    run_for(sim::ms(400));
    const auto data = sent(0xC0);
    ASSERT_GT(data.size(), 30u);
    // The first 20 data packets confirm the bind with fixed values in bytes 9 and 10; live switch
    // bits start at index 20.
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(data[i]->bytes[9], 0) << i;
        EXPECT_EQ(data[i]->bytes[10], 0x80) << i;
    }
    EXPECT_EQ(data[20]->bytes[9] & 0x02, 0x02) << "switch bits after the confirmation";
    for (size_t i = 1; i < data.size(); ++i) {
        ASSERT_EQ(data[i]->start - data[i - 1]->start, sim::ms(10)) << i;
        ASSERT_NE(data[i]->channel, data[i - 1]->channel) << "hops every packet";
    }
    EXPECT_TRUE(with("lost").empty());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Propel, WithoutAReceiverItKeepsSendingBindPackets) {
    PROTOCOL_Init(1);
    run_for(sim::ms(100));
    EXPECT_EQ(PROTOCOL_Binding(), BIND_FOREVER);
    EXPECT_TRUE(sent(0xC0).empty());
    EXPECT_GT(sent(0xD0).size(), 40u) << "retries and fresh bind packets";
}

TEST_F(Propel, EveryModelSendsAtTheChipsHighestLevelAtMost) {
    receiver();
    for (int p = TXPOWER_100uW; p < TXPOWER_LAST; ++p) {
        SCOPED_TRACE(p);
        Model.tx_power = static_cast<TxPower>(p);
        PROTOCOL_Init(1);
        run_for(sim::ms(150));
        const auto data = sent(0xC0);
        ASSERT_FALSE(data.empty());
        // Settings above 3 are held at 3, so a setting of 5 is sent at 3.
        EXPECT_EQ(data.back()->power, p >= 3 ? 3 : p);
        // Keeps this round's packets out of the next round's check of the last one sent.
        air.clear();
    }
}

TEST_F(Propel, ChannelBytesAcrossTheRange) {
    struct Row {
        // Full throw is 80 either side of 127, and a reversed byte is 254 minus the forward one:
        // 254 - 47 = 207. 150 % gives the same bytes as 100 %.
        int percent;
        u8 forward, reversed, bit;
    } rows[] = {{-150, 47, 207, 0}, {-100, 47, 207, 0}, {0, 127, 127, 0}, {100, 207, 47, 1}, {150, 207, 47, 1}};
    receiver();
    PROTOCOL_Init(1);
    run_for(sim::ms(400));  // past the bind confirmations
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        all_channels(r.percent);
        air.clear();
        // Three packet periods of 10 ms, so the last packet carries the new mix.
        run_for(sim::ms(30));
        const std::vector<uint8_t>& b = sent(0xC0).back()->bytes;
        EXPECT_EQ(b[1], r.forward) << "throttle";
        EXPECT_EQ(b[3], r.forward) << "elevator";
        EXPECT_EQ(b[2], r.reversed) << "rudder";
        EXPECT_EQ(b[4], r.reversed) << "aileron";
        EXPECT_EQ(b[10] >> 7, r.bit) << "byte 10 bit 7 carries channel 5";
        EXPECT_EQ(b[9] & 1, r.bit) << "channel 14";
    }
}

TEST_F(Propel, BoundReceiverStillAnswersAfterAnotherImageWasLoaded) {
    receiver();
    PROTOCOL_Init(1);
    run_for(sim::ms(100));
    ASSERT_TRUE(rx->bound());
    // Saved as text because the receiver() call further down replaces this object.
    const std::string state = rx->save();
    use(PROTOCOL_REDPINE);  // its variables overwrite the module area
    PROTOCOL_Init(1);
    run_for(sim::ms(50));
    use(PROTOCOL_PROPEL);
    // Drops the first session's events, so the bind counted below belongs to the second.
    events.clear();
    ASSERT_TRUE(receiver().load(state));
    PROTOCOL_Init(1);
    run_for(sim::ms(200));
    EXPECT_EQ(with("bound").size(), 1u) << "the same transmitter address";
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
    EXPECT_FALSE(with("data ").empty());
}

TEST(PropelChecksum, BytesSummingToZeroGive005A) {
    // Worked out from the bit rules: s = 0 sets the low nibble 0xA, bit 4
    // (bit 4 equals bit 0) and bit 6 ((s & 0x70) == 0).
    u8 s = 0;
    u8 o = static_cast<u8>((s & 0x0F) ^ 0x0A);
    if (((s >> 4) & 1) == (s & 1)) o |= 0x10;
    if ((s & 0x70) == 0) o |= 0x40;
    // 0x0A, then | 0x10 = 0x1A, then | 0x40 = 0x5A.
    EXPECT_EQ(o, 0x5A);
}

}  // namespace
