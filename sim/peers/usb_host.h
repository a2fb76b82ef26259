// A computer on the USB port: it sees the device once the cable is in and
// the firmware's pull-up is on, resets the bus, enumerates, and then runs
// queued work one operation at a time. Every transaction takes its bus time
// at full speed (12 Mbit/s); a NAK waits until the firmware arms the
// endpoint, with a time limit. All of it runs as events in virtual time, so
// it works the same under a test and under the emulator's firmware.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/mcu/scheduler.h"
#include "sim/mcu/usb.h"

namespace sim {

using Bytes = std::vector<uint8_t>;

struct SetupPacket {
    uint8_t type, request;
    uint16_t value, index, length;
};

// The outcome of a control or bulk transfer.
struct Transfer {
    UsbReply reply = UsbReply::Ack;  // Ack: done; Stall; NoAnswer: timed out or gone
    Bytes data;                      // IN data, or the OUT bytes accepted
    bool ok() const { return reply == UsbReply::Ack; }
};

// What enumeration read from the device.
struct Enumeration {
    Bytes device, config;
    std::vector<std::string> strings;  // indexes 1..3, from UTF-16
    int max_lun = -1;
    bool ok = false;
    std::string error;
};

class UsbHost {
  public:
    using Done = std::function<void(Transfer)>;
    // One step of queued work; it calls `next` when it is finished.
    using Op = std::function<void(std::function<void()> next)>;
    static constexpr uint8_t kAddress = 1;

    UsbHost(Scheduler& s, UsbController& c);
    UsbHost(const UsbHost&) = delete;
    ~UsbHost();

    // The cable, and the firmware's D+ pull-up (from the board).
    void plug(bool in);
    void pull_up(bool on);
    bool plugged() const { return plugged_; }
    // The device is on the bus and enumerated.
    bool ready() const { return enumerated_; }
    bool present() const { return plugged_ && pulled_up_; }
    // A driver of its own (a real computer through usbredir) takes the
    // device as it appears, in place of the enumeration; told when it goes.
    std::function<void()> on_device, on_gone;
    const Enumeration& enumeration() const { return enum_; }

    // Work waits in order until the device has enumerated.
    void queue(Op op);
    bool busy() const { return running_ || !ops_.empty(); }
    size_t queued() const { return ops_.size() + (running_ ? 1 : 0); }

    // Transfers (for ops and for the mass-storage layer).
    void control(SetupPacket s, Bytes out, Done done);
    void bulk_out(int ep, Bytes data, Done done);
    void bulk_in(int ep, size_t length, Done done);
    void bus_reset(std::function<void()> done);
    // Full speed: the control and bulk endpoints of a mass-storage device.
    static constexpr uint16_t max_packet(int) { return 64; }

    // A line per notable event (the --usb-log observer).
    std::function<void(const std::string&)> log;
    void note(const std::string& line) {
        if (log) log(line);
    }
    Scheduler& sched() { return sched_; }
    Time nak_limit = ms(5000);  // a transaction NAKed this long fails

  private:
    struct Pending;
    void transact(int kind, int ep, Bytes data, std::function<void(UsbReply, Bytes)> k);
    void attempt();
    void finish(UsbReply r, Bytes in);
    void device_appeared();
    void gone();
    void enumerate(std::function<void()> done);
    void run_next();
    Scheduler& sched_;
    UsbController& usb_;
    bool plugged_ = false, pulled_up_ = false, enumerated_ = false, running_ = false;
    uint8_t address_ = 0;
    Time bus_free_ = 0;
    uint64_t generation_ = 0;  // bumped when the device goes away
    std::unique_ptr<Pending> pending_;
    Scheduler::Handle retry_, timeout_;
    std::deque<Op> ops_;
    Enumeration enum_;
};

}  // namespace sim
