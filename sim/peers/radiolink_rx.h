// A Radiolink receiver: it scans for a transmitter, learns its address
// from the first data packet it hears and rebuilds the hop set from it;
// every packet carries the hop counter, so it knows the next channel even
// across lost packets. It answers a reply request 2 ms after the packet
// with its RSSI and two voltages (set from outside, as the sensors would
// read them).
#pragma once
#include <array>

#include "sim/peers/receiver.h"

namespace sim {

class RadiolinkRx : public Receiver {
  public:
    static constexpr int kHops = 16;
    static constexpr Time kReplyDelay = ms(2);
    RadiolinkRx(Scheduler& s, Air& air, bool dumbo);
    ~RadiolinkRx() override;
    const char* protocol() const override { return "radiolink"; }
    void set_power(bool on) override;
    void bind() override;
    std::string save() const override;
    bool load(const std::string& line) override;
    bool bound() const override { return bound_; }
    Link link() const override;
    void hear(const AirPacket& p) override;
    // The reply's bytes 7 (RSSI, 0..127), 8 and 9 (the two voltages).
    bool set_telemetry(uint8_t rssi, uint8_t volt1, uint8_t volt2) override;
    // The hop set of a transmitter address, as the transmitter builds it.
    static std::array<uint8_t, kHops + 1> hop_set(const std::array<uint8_t, 4>& addr);
    static Tuning tuning_for(bool dumbo, uint8_t channel);

  private:
    void tune(uint8_t channel);
    void scan();
    void follow(uint16_t pseudo, Time packet_start);
    void missed();
    void reply(const AirPacket& p);
    bool dumbo_;
    bool bound_ = false;
    std::array<uint8_t, 4> addr_{};
    std::array<uint8_t, kHops + 1> hops_{};
    uint16_t pseudo_ = 0;
    int scan_step_ = 0;
    uint8_t rssi_ = 100, volt1_ = 0, volt2_ = 0;
    uint64_t lost_ = 0;
    int misses_ = 0;
    Scheduler::Handle timeout_, reply_;
};

}  // namespace sim
