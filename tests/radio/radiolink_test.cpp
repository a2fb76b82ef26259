// The Radiolink image through the protocol manager, on the simulated CC2500,
// answered by the simulated Radiolink receiver.
#include <cstring>
#include <functional>

#include "radio/module_fixture.h"
#include "sim/peers/radiolink_rx.h"
#include "telemetry.h"

namespace {

// Checks the Radiolink image from both ends of the link: the packets it sends, as a simulated
// receiver decodes them, and the telemetry it makes of the replies. These constants index
// Telemetry.value. Tests set up a peer, start the protocol and advance time with run_fed, because
// they run past the 2 s watchdog limit. The later part swaps the normal receiver for a peer that
// damages its replies, to show which ones the protocol must ignore.
enum { kRssi = 1, kVolt1 = 2, kVolt2 = 3, kLqi = 4, kLocalRssi = 5 };

class Radiolink : public qvtest::RadioModules {
  protected:
    void SetUp() override {
        RadioModules::SetUp();
        image = qvtest::module_image("radiolink.mod");
        use(PROTOCOL_RADIOLINK);
    }
    sim::RadiolinkRx& receiver(bool dumbo = false) {
        return listen(std::make_unique<sim::RadiolinkRx>(mcu().sched, board().air, dumbo));
    }
    size_t count(const std::string& prefix) const { return with(prefix).size(); }
    // A second copy of the loaded image; its size tells where the image ends in the module area.
    std::vector<uint8_t> image;
};

TEST_F(Radiolink, ReceiverFindsTheTransmitterAndFollowsItsHops) {
    receiver();
    PROTOCOL_Init(1);
    run_fed(sim::ms(3000));
    ASSERT_EQ(count("bound"), 1u);
    EXPECT_GT(count("data "), 40u);
    const size_t data = count("data ");
    run_fed(sim::ms(1000));
    // 1000 / 19.9 is just over 50 packets; 49 allows for one cut off at the edge of the span.
    EXPECT_GE(count("data ") - data, 49u) << "a packet every 19.9 ms, none lost once found";
    EXPECT_EQ(count("lost"), 0u);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    std::vector<sim::Time> starts;
    // Only the 34-byte packets are timed, which keeps shorter replies out of the gaps.
    for (const sim::AirPacket& p : air)
        if (p.bytes.size() == 34) starts.push_back(p.start);
    // Within a microsecond: the callbacks' bus traffic varies by nanoseconds.
    for (size_t i = 1; i < starts.size(); ++i) ASSERT_NEAR(double(starts[i] - starts[i - 1]), 19.9e6, 1000.0) << i;
}

TEST_F(Radiolink, ChannelValuesAcrossTheRange) {
    struct Row {
        // 80 % lies 851 above the centre of 1023, about 10.6 per percent. At that slope 100 %
        // would reach 2087 and -100 % about -41, so both ends are already clipped to 2047 and 0.
        int percent;
        int value;
    } rows[] = {{-150, 0}, {-100, 0}, {0, 1023}, {80, 1874}, {100, 2047}, {150, 2047}};
    receiver();
    PROTOCOL_Init(1);
    run_fed(sim::ms(2500));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        all_channels(r.percent);
        // Three packet periods, so the last data event was built from the new mixers.
        run_fed(sim::ms(60));
        const std::vector<int> c = last_channels();
        ASSERT_EQ(c.size(), 16u);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(c[i], r.value) << "channel " << i + 1;
    }
}

TEST_F(Radiolink, RepliesBecomeTelemetryAndLinkQuality) {
    receiver().set_telemetry(90, 60, 120);
    PROTOCOL_Init(1);
    run_fed(sim::ms(6500));
    ASSERT_GT(count("reply"), 20u);
    EXPECT_EQ(Telemetry.value[kRssi], 90);
    EXPECT_EQ(Telemetry.value[kVolt1], 120);
    EXPECT_EQ(Telemetry.value[kVolt2], 120);
    EXPECT_GT(Telemetry.value[kLocalRssi], 0);
    EXPECT_EQ(Telemetry.value[kLqi], 100) << "a reply every five cycles: 20 in 2 s";
    for (int id : {kRssi, kVolt1, kVolt2, kLqi, kLocalRssi}) EXPECT_TRUE(TELEMETRY_IsUpdated(id)) << id;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // With the link gone the quality falls to 0 within two periods.
    board().air.set_loss(100);
    // The first 2 s period may still hold replies from before the loss; the second cannot, so it
    // must give 0.
    run_fed(sim::ms(4100));
    EXPECT_EQ(Telemetry.value[kLqi], 0);
}

// SetUp has already loaded the image, so the fill comes after the load and before PROTOCOL_Init,
// and values left behind it must not leak into the first result.
TEST_F(Radiolink, FirstLinkQualityWithoutAReceiverIsZeroWhateverTheAreaHeld) {
    // The loader leaves the RAM after the image as it was.
    std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(MODULE_AREA) + image.size()), 0xFF,
                MODULE_FILE_MAX - image.size());
    // A value the quality cannot take, so the 0 below proves that it was written.
    Telemetry.value[kLqi] = -1;
    PROTOCOL_Init(1);
    // Just past the end of the first 2 s quality period.
    run_fed(sim::ms(2100));
    EXPECT_EQ(Telemetry.value[kLqi], 0);
}

TEST_F(Radiolink, DumboAsksForNoReplyAndHasNoTelemetry) {
    Model.proto_opts[0] = 2;
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_UNSUPPORTED);
    receiver(true);
    PROTOCOL_Init(1);
    run_fed(sim::ms(3000));
    EXPECT_EQ(count("bound"), 1u) << "the Dumbo sync word";
    EXPECT_EQ(count("reply"), 0u);
    for (const sim::AirPacket& p : air) {
        if (p.bytes.size() == 34) {
            // Byte 1 carries the reply request, which the peer further down tests as bit 0x02;
            // zero asks for nothing.
            ASSERT_EQ(p.bytes[1], 0);
        }
    }
}

}  // namespace

namespace {

// A receiver that answers every reply request with a reply spoiled one way.
class SpoiltReplies : public sim::AirRadio {
  public:
    // Joins the air here and leaves it in the destructor, so the air must outlive this object.
    SpoiltReplies(sim::Air& air, std::function<void(std::vector<uint8_t>&)> spoil, bool crc)
        : air_(air), spoil_(std::move(spoil)), crc_(crc) {
        air_.join(*this);
    }
    ~SpoiltReplies() override { air_.leave(*this); }
    bool listening(sim::Tuning& t, sim::Time& since) const override {
        // Deaf until follow() has supplied a first tuning.
        if (!heard_) return false;
        t = tuning_;
        // Claims to have been tuned since time 0, so no packet counts as begun before it listened.
        since = 0;
        return true;
    }
    void hear(const sim::AirPacket& p) override {
        // The length test also keeps it from answering 16-byte replies like its own.
        if (p.bytes.size() != 34 || !(p.bytes[1] & 0x02)) return;
        sim::AirPacket r = p;
        // The first byte, 15, counts the bytes after it. Bytes 2 to 5 return the sender's address
        // and byte 6 echoes its request flags; 90, 60 and 120 are the readings.
        r.bytes = {0x0F, 0, p.bytes[2], p.bytes[3], p.bytes[4], p.bytes[5], p.bytes[1], 90, 60, 120, 0, 0, 0, 0, 0, 0};
        spoil_(r.bytes);
        r.crc = crc_;
        r.start = p.end + sim::ms(2);
        r.end = r.start + sim::ms(5);
        // The packet is captured by value because the local is gone when the event fires. The peer
        // is captured by pointer and must live until then.
        sim::mcu().sched.at(r.start, [this, r] { air_.transmit(r, this); });
    }
    // Listens wherever the transmitter sends: a test peer, not a receiver.
    void follow(const sim::Tuning& t) {
        tuning_ = t;
        heard_ = true;
    }

  private:
    sim::Air& air_;
    std::function<void(std::vector<uint8_t>&)> spoil_;
    bool crc_;
    sim::Tuning tuning_;
    bool heard_ = false;
};

TEST_F(Radiolink, SpoiltRepliesAreIgnored) {
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool crc;
        // Zero means nothing was accepted, since Telemetry is cleared before each row.
        s32 rssi, lqi;
    } rows[] = {
        {"intact, for comparison", [](std::vector<uint8_t>&) {}, true, 90, 100},
        {"flags not echoed", [](std::vector<uint8_t>& b) { b[6] ^= 0x02; }, true, 0, 0},
        {"another address", [](std::vector<uint8_t>& b) { b[3] ^= 0x01; }, true, 0, 0},
        {"CRC failed", [](std::vector<uint8_t>&) {}, false, 0, 0},
        {"not a reply", [](std::vector<uint8_t>& b) { b[0] = 0x0E; }, true, 0, 0},
    };
    // The observer outlasts each row's peer, so this is null whenever no peer may be used.
    SpoiltReplies* peer = nullptr;
    // The peer tunes to each packet's channel as it goes out.
    board().air.observe([&peer](const sim::AirPacket& p) {
        if (peer && p.bytes.size() == 34) peer->follow(p.tuning);
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PROTOCOL_DeInit();
        std::memset(&Telemetry, 0, sizeof Telemetry);
        SpoiltReplies spoilt(board().air, r.spoil, r.crc);
        peer = &spoilt;
        PROTOCOL_Init(1);
        run_fed(sim::ms(2500));
        PROTOCOL_DeInit();
        // A reply ends 7 ms after the packet it answers, so 20 ms lets the last one finish while
        // its peer still exists.
        run_fed(sim::ms(20));  // no reply left on the way
        peer = nullptr;
        EXPECT_EQ(Telemetry.value[kRssi], r.rssi);
        EXPECT_EQ(Telemetry.value[kLqi], r.lqi);
    }
}

}  // namespace
