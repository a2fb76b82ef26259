// The computer's mass-storage driver: bulk-only transport over a UsbHost
// (command block, data phase, status), with reset recovery when the device
// stalls or answers wrongly, and the SCSI commands an operating system uses.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sim/peers/usb_host.h"

namespace sim {

struct ScsiResult {
    enum Outcome : uint8_t { Passed, Failed, PhaseError, Stalled, NoDevice } outcome = NoDevice;
    Bytes data;       // what the data phase brought in
    uint8_t status = 0xff;  // status byte of the status wrapper
    bool passed() const { return outcome == Passed; }
};

struct ScsiCommand {
    Bytes cdb;
    bool to_host = true;
    uint32_t length = 0;  // data transfer length
    Bytes out;            // data to the device
};

class MassStorageHost {
  public:
    using Done = std::function<void(ScsiResult)>;
    static constexpr int kEpIn = 1, kEpOut = 2;
    explicit MassStorageHost(UsbHost& h) : host_(h) {}

    // One command through the transport; a stall or a bad status wrapper is
    // recovered from before `done` is called.
    void command(ScsiCommand c, Done done);
    // Bulk-only reset, then CLEAR_FEATURE(ENDPOINT_HALT) on both endpoints.
    void reset_recovery(std::function<void()> done);
    // A raw packet on the OUT endpoint (for malformed command blocks).
    void send_raw(Bytes packet, UsbHost::Done done) { host_.bulk_out(kEpOut, std::move(packet), std::move(done)); }
    void read_status(UsbHost::Done done) { host_.bulk_in(kEpIn, 13, std::move(done)); }

    static ScsiCommand inquiry(uint8_t alloc = 36, bool evpd = false);
    static ScsiCommand test_unit_ready();
    static ScsiCommand request_sense(uint8_t alloc = 18);
    static ScsiCommand mode_sense(uint8_t alloc = 4);
    static ScsiCommand read_format_capacities(uint16_t alloc = 12);
    static ScsiCommand read_capacity();
    static ScsiCommand read10(uint32_t lba, uint16_t count, uint32_t block = 4096);
    static ScsiCommand write10(uint32_t lba, Bytes data, uint32_t block = 4096);
    static Bytes command_block(uint32_t tag, const ScsiCommand& c);
    // "CBW tag=... cdb=..." or "CSW tag=... status=..." for a transport
    // wrapper (the --usb-log line); nothing for other bytes.
    static std::optional<std::string> describe(const Bytes& packet);

    // What an operating system asks of a new disk: INQUIRY, TEST UNIT
    // READY, READ CAPACITY, and block 0.
    void probe(std::function<void(bool ok)> done);
    uint32_t block_count = 0, block_size = 0;

  private:
    void data_phase(const ScsiCommand& c, uint32_t tag, Done done);
    void status_phase(uint32_t tag, Bytes data, bool retried, Done done);
    void clear_halt(int ep_address, std::function<void()> done);
    UsbHost& host_;
    uint32_t tag_ = 0;
};

}  // namespace sim
