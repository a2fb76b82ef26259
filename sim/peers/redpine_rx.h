// A Redpine receiver: listens on the bind channel for the ten bind packets
// that carry the hop sequence, then follows the sequence one hop per
// packet, decodes the channels and reports every packet it misses. After
// many misses in a row it dwells on one channel until the transmitter comes
// round to it again.
#pragma once
#include <array>

#include "sim/peers/receiver.h"

namespace sim {

class RedpineRx : public Receiver {
  public:
    static constexpr int kHops = 49;
    RedpineRx(Scheduler& s, Air& air, bool slow);
    ~RedpineRx() override { sched_.cancel(timeout_); }
    const char* protocol() const override { return "redpine"; }
    void set_power(bool on) override;
    void bind() override;
    std::string save() const override;
    bool load(const std::string& line) override;
    bool bound() const override { return bound_; }
    Link link() const override;
    void hear(const AirPacket& p) override;

    uint16_t id() const { return id_; }
    const std::array<uint8_t, kHops>& hops() const { return hops_; }
    uint64_t lost() const { return lost_; }
    // The format's air settings for a CC2500 channel.
    static Tuning tuning_for(bool slow, uint8_t channel);

  private:
    void hear_bind(const AirPacket& p);
    void hear_data(const AirPacket& p);
    void tune(uint8_t channel);
    void expect_next(Time period);
    void missed();
    bool slow_;
    bool bound_ = false;
    uint16_t id_ = 0;
    std::array<uint8_t, kHops> hops_{};
    uint16_t groups_seen_ = 0;  // bit k: hop entries 5k..5k+4 heard
    int hop_ = 0;
    int misses_in_row_ = 0;
    uint64_t lost_ = 0;
    Time period_ = 0;
    Scheduler::Handle timeout_;
};

}  // namespace sim
