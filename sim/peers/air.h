// The 2.4 GHz air between the transmitter's radio chips and the simulated
// receivers. A packet reaches every radio tuned to its frequency, data rate
// and sync word (or address) that listened for its whole length, unless the
// seeded loss drops it or another packet on the same frequency overlapped
// it (a collision spoils both).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/mcu/listeners.h"
#include "sim/mcu/scheduler.h"

namespace sim {

// What a radio is set to hear (or sends with).
struct Tuning {
    uint64_t freq_hz = 0;
    uint32_t rate_bps = 0;
    uint64_t sync = 0;  // sync word or address, with its width
    uint8_t sync_bits = 0;
    uint8_t format = 0;  // modulation and coding, as the chip numbers them
    bool operator==(const Tuning&) const = default;
};

struct AirPacket {
    const char* chip = "";  // the sender's chip, for the logs
    Tuning tuning;
    int channel = 0;        // the sender's channel setting
    int power = 0;          // the sender's power setting, as its register holds it
    double dbm = 0;         // and what that radiates
    Time start = 0, end = 0;  // first and last bit on air
    std::vector<uint8_t> bytes;  // what the packet carries after the sync word (and control field)
    bool crc = false;            // whether a CRC follows the bytes
    // An Enhanced ShockBurst packet control field (payload length << 3 | PID
    // << 1 | no-acknowledge), -1 for none.
    int control = -1;
};

// A radio on the air: what it listens to now, and what it hears.
class AirRadio {
  public:
    virtual ~AirRadio() = default;
    // Tuned and listening since `since`; false when not receiving.
    virtual bool listening(Tuning& t, Time& since) const = 0;
    virtual void hear(const AirPacket& p) = 0;
};

class Air {
  public:
    explicit Air(Scheduler& s) : sched_(s) {}
    Air(const Air&) = delete;
    void join(AirRadio& r) { radios_.push_back(&r); }
    void leave(AirRadio& r);
    // A packet whose first bit goes out now; it arrives at its end.
    void transmit(const AirPacket& p, const AirRadio* sender);
    // Drops this share of packets, from a generator seeded once.
    void set_loss(unsigned percent) { loss_percent_ = percent; }
    unsigned loss() const { return loss_percent_; }
    // Sees every packet at its first bit.
    void observe(std::function<void(const AirPacket&)> fn) { observers_.add(std::move(fn)); }

  private:
    void deliver(size_t id);
    bool lost();
    Scheduler& sched_;
    std::vector<AirRadio*> radios_;
    struct InFlight {
        size_t id;
        AirPacket p;
        const AirRadio* sender;
        bool collided = false;
    };
    std::deque<InFlight> flying_;
    size_t next_id_ = 0;
    unsigned loss_percent_ = 0;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
    Listeners<const AirPacket&> observers_;
};

}  // namespace sim
