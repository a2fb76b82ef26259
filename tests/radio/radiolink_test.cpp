// The Radiolink image through the protocol manager, on the simulated CC2500,
// answered by the simulated Radiolink receiver.
#include <cstring>
#include <functional>
#include <sstream>
#include <memory>

#include "protocol/protocol.h"
#include "radio/radio_fixture.h"
#include "sim/peers/radiolink_rx.h"
#include "support/mixer_lines.h"
#include "support/module_volume.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"
#include "telemetry.h"

namespace {

enum { kRssi = 1, kVolt1 = 2, kVolt2 = 3, kLqi = 4, kLocalRssi = 5 };

class Radiolink : public qvtest::RadioBus {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.make_blank());
        RadioBus::SetUp();
        std::memset(&Model, 0, sizeof Model);
        proto_state = 0;
        PWR_Init();
        SPIFlash_Init();
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);  // the mixer tick, as the main loop starts it
        image = qvtest::module_image("radiolink.mod");
        files.put("protocol/Radiolin.mod", image);
        Model.protocol = PROTOCOL_RADIOLINK;
        Model.num_channels = 16;
        Model.tx_power = TXPOWER_100mW;
        qvtest::open_limits();
        PROTOCOL_Load(1);
        ASSERT_TRUE(module_matches());
    }
    void TearDown() override {
        PROTOCOL_DeInit();
        RadioBus::TearDown();
    }
    sim::RadiolinkRx& receiver(bool dumbo = false) {
        rx = std::make_unique<sim::RadiolinkRx>(mcu().sched, board().air, dumbo);
        rx->on_event([this](sim::Time, const std::string& e) { events.push_back(e); });
        return *rx;
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<int> last_channels() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->rfind("data ", 0)) continue;
            std::vector<int> v;
            std::istringstream list(it->substr(it->find("c=") + 2));
            for (std::string w; std::getline(list, w, ',');) v.push_back(std::stoi(w));
            return v;
        }
        return {};
    }
    std::vector<uint8_t> image;
    qvtest::ModuleVolume files;
    std::unique_ptr<sim::RadiolinkRx> rx;
    std::vector<std::string> events;
};

TEST_F(Radiolink, ReceiverFindsTheTransmitterAndFollowsItsHops) {
    receiver();
    PROTOCOL_Init(1);
    run_fed(sim::ms(3000));
    ASSERT_EQ(count("bound"), 1u);
    EXPECT_GT(count("data "), 40u);
    const size_t data = count("data ");
    run_fed(sim::ms(1000));
    EXPECT_GE(count("data ") - data, 49u) << "a packet every 19.9 ms, none lost once found";
    EXPECT_EQ(count("lost"), 0u);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    std::vector<sim::Time> starts;
    for (const sim::AirPacket& p : air)
        if (p.bytes.size() == 34) starts.push_back(p.start);
    for (size_t i = 1; i < starts.size(); ++i) ASSERT_EQ(starts[i] - starts[i - 1], sim::us(19900)) << i;
}

TEST_F(Radiolink, ChannelValuesAcrossTheRange) {
    struct Row {
        int percent;
        int value;
    } rows[] = {{-150, 0}, {-100, 0}, {0, 1023}, {80, 1874}, {100, 2047}, {150, 2047}};
    receiver();
    PROTOCOL_Init(1);
    run_fed(sim::ms(2500));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        for (Mixer& m : Model.mixers) m = {};
        for (u8 ch = 0; ch < 16; ++ch) qvtest::fixed_output(ch, r.percent);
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
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // With the link gone the quality falls to 0 within two periods.
    board().air.set_loss(100);
    run_fed(sim::ms(4100));
    EXPECT_EQ(Telemetry.value[kLqi], 0);
}

TEST_F(Radiolink, FirstLinkQualityWithoutAReceiverIsZeroWhateverTheAreaHeld) {
    // The loader leaves the RAM after the image as it was.
    std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(MODULE_AREA) + image.size()), 0xFF,
                MODULE_FILE_MAX - image.size());
    Telemetry.value[kLqi] = -1;
    PROTOCOL_Init(1);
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
            ASSERT_EQ(p.bytes[1], 0);
        }
    }
}

}  // namespace

namespace {

// A receiver that answers every reply request with a reply spoiled one way.
class SpoiltReplies : public sim::AirRadio {
  public:
    SpoiltReplies(sim::Air& air, std::function<void(std::vector<uint8_t>&)> spoil, bool crc)
        : air_(air), spoil_(std::move(spoil)), crc_(crc) {
        air_.join(*this);
    }
    ~SpoiltReplies() override { air_.leave(*this); }
    bool listening(sim::Tuning& t, sim::Time& since) const override {
        if (!heard_) return false;
        t = tuning_;
        since = 0;
        return true;
    }
    void hear(const sim::AirPacket& p) override {
        if (p.bytes.size() != 34 || !(p.bytes[1] & 0x02)) return;
        sim::AirPacket r = p;
        r.bytes = {0x0F, 0, p.bytes[2], p.bytes[3], p.bytes[4], p.bytes[5], p.bytes[1], 90, 60, 120, 0, 0, 0, 0, 0, 0};
        spoil_(r.bytes);
        r.crc = crc_;
        r.start = p.end + sim::ms(2);
        r.end = r.start + sim::ms(5);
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
        s32 rssi, lqi;
    } rows[] = {
        {"intact, for comparison", [](std::vector<uint8_t>&) {}, true, 90, 100},
        {"flags not echoed", [](std::vector<uint8_t>& b) { b[6] ^= 0x02; }, true, 0, 0},
        {"another address", [](std::vector<uint8_t>& b) { b[3] ^= 0x01; }, true, 0, 0},
        {"CRC failed", [](std::vector<uint8_t>&) {}, false, 0, 0},
        {"not a reply", [](std::vector<uint8_t>& b) { b[0] = 0x0E; }, true, 0, 0},
    };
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
        run_fed(sim::ms(20));  // no reply left on the way
        peer = nullptr;
        EXPECT_EQ(Telemetry.value[kRssi], r.rssi);
        EXPECT_EQ(Telemetry.value[kLqi], r.lqi);
    }
}

}  // namespace
