// A simulated receiver on the air: one per protocol, built from that
// protocol's air format. It logs what a receiver would notice as events
// ("bind", "bound", "data", "lost", "reply", each with key=value words) and
// keeps its bound state as a line of text, as a real receiver keeps it in
// its own memory.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/mcu/scheduler.h"
#include "sim/peers/air.h"

namespace sim {

class Receiver : public AirRadio {
  public:
    using Log = std::function<void(Time t, const std::string& event)>;
    Receiver(Scheduler& s, Air& air) : sched_(s), air_(air) { air_.join(*this); }
    ~Receiver() override { air_.leave(*this); }
    Receiver(const Receiver&) = delete;

    virtual const char* protocol() const = 0;
    void on_event(Log fn) { log_ = std::move(fn); }
    // Switched on (listening) or off.
    virtual void set_power(bool on) = 0;
    // Forgets the transmitter it was bound to and waits for a bind.
    virtual void bind() = 0;
    // The bound state as one line; load() refuses a line it cannot use.
    virtual std::string save() const = 0;
    virtual bool load(const std::string& line) = 0;
    virtual bool bound() const = 0;
    // What a receiver that sends telemetry reports: RSSI and two voltages in
    // its own units. False for one that sends none.
    virtual bool set_telemetry(uint8_t, uint8_t, uint8_t) { return false; }

    // For the terminal UI: packets heard in the last second, the hop index,
    // the bound id and the last channels.
    struct Link {
        unsigned packets_per_s = 0;
        int hop = -1;
        uint32_t id = 0;
        std::vector<int> channels;
    };
    virtual Link link() const = 0;
    // On, it listens on the tuning it last chose.
    bool listening(Tuning& t, Time& since) const override {
        if (!on_) return false;
        t = tuning_;
        since = since_;
        return true;
    }

  protected:
    // An answer to `to` on its channel, `after` its end, taking `air_bytes`
    // (the bytes with what the format adds: preamble, sync, CRC) at its rate.
    AirPacket answer(const AirPacket& to, const char* chip, std::vector<uint8_t> bytes, Time after,
                     size_t air_bytes) const {
        AirPacket a;
        a.chip = chip;
        a.tuning = to.tuning;
        a.channel = to.channel;
        a.crc = true;
        a.bytes = std::move(bytes);
        a.start = to.end + after;
        a.end = a.start + air_bytes * 8 * 1000000000ull / to.tuning.rate_bps;
        return a;
    }
    void log(const std::string& event) const {
        if (log_) log_(sched_.now(), event);
    }
    // Counts a packet that ended at `end` into the window of the last second.
    void count_heard(Time end) {
        heard_.push_back(end);
        while (!heard_.empty() && heard_.front() + ms(1000) < end) heard_.pop_front();
    }
    unsigned packets_per_s() const { return static_cast<unsigned>(heard_.size()); }
    // The last channels as an event word lists them: "1,2,3".
    std::string channel_list() const {
        std::string s;
        for (size_t i = 0; i < channels_.size(); ++i) s += (i ? "," : "") + std::to_string(channels_[i]);
        return s;
    }
    Scheduler& sched_;
    Air& air_;
    bool on_ = true;
    Tuning tuning_;
    Time since_ = 0;
    std::vector<int> channels_;

  private:
    Log log_;
    std::deque<Time> heard_;  // ends of the packets of the last second
};

}  // namespace sim
