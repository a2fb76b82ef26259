// A Propel receiver, an Enhanced ShockBurst receiver on the air: it answers
// the bind handshake on the fixed bind address (its first acknowledgement
// carries no payload, as a real receiver's, whose payload is only loaded
// after that packet; the next carries its id), moves to the transmitter's
// address once it is named in a bind packet, confirms there, then follows
// the four-channel hop set and acknowledges every data packet. Once bound it
// answers only the transmitter it was bound to.
#pragma once
#include <array>
#include <deque>

#include "sim/peers/receiver.h"

namespace sim {

class PropelRx : public Receiver {
  public:
    static constexpr uint32_t kDefaultId = 0x4D3C2B1A;
    PropelRx(Scheduler& s, Air& air, uint32_t id = kDefaultId);
    ~PropelRx() override;
    const char* protocol() const override { return "propel"; }
    void set_power(bool on) override;
    void bind() override;
    std::string save() const override;
    bool load(const std::string& line) override;
    bool bound() const override { return has_tx_; }
    Link link() const override;
    void hear(const AirPacket& p) override;

  private:
    enum class Stage { Bind, Confirm, Data };
    void listen(const std::array<uint8_t, 5>& addr, uint8_t ch);
    void ack(const AirPacket& p, std::vector<uint8_t> payload);
    void hear_bind(const AirPacket& p);
    void hear_data(const AirPacket& p);
    void missed();
    uint32_t id_;
    Stage stage_ = Stage::Bind;
    bool loaded_ = false;  // the id payload is ready for the next acknowledgement
    bool has_tx_ = false;
    std::array<uint8_t, 5> tx_{};
    std::array<uint8_t, 4> hops_{};
    int hop_ = 0;
    int misses_ = 0;
    uint64_t lost_ = 0;
    Scheduler::Handle timeout_;
    std::deque<Scheduler::Handle> acks_;  // acknowledgements still to go out
};

}  // namespace sim
