// The USB mass-storage device's bulk-only transport and SCSI commands, from
// the simulated computer on the cable: after enumeration, the input is a
// list of commands (any command block, direction, transfer length and data)
// and raw packets on the bulk OUT endpoint, each followed by a read of the
// status. Every command must come to an end (the device answers, stalls or
// is reset) within a virtual minute, and every block read or written lies on
// the chip. Input records: kind, CDB length, CDB, transfer length u16, then
// for data to the device its bytes.
#include <memory>
#include <optional>

#include "harness.h"
#include "sim/board/board.h"
#include "sim/mcu/mcu.h"
#include "target/drivers/usb/usb.h"

namespace {

constexpr unsigned kMaxCommands = 8;
constexpr uint32_t kMaxTransfer = 3 * 4096;

struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    sim::Bytes bytes(size_t n) {
        sim::Bytes b;
        while (n-- && left) b.push_back(byte());
        return b;
    }
};

// Runs the machine until `done()`, for at most a virtual minute.
template <class F>
bool run_until(F done) {
    const sim::Time end = sim::mcu().now() + sim::ms(60000);
    while (!done() && sim::mcu().now() < end) sim::mcu().run_until(sim::mcu().now() + sim::us(500));
    return done();
}

// Queues `start(finish)` on the computer and waits for finish(result).
template <class R, class Start>
void queued(Start start, const char* what) {
    auto result = std::make_shared<std::optional<R>>();
    sim::board().usb_host.queue([start, result](std::function<void()> next) {
        start([result, next](R r) {
            *result = std::move(r);
            next();
        });
    });
    if (!run_until([result] { return result->has_value(); })) fuzz::finding("%s did not finish", what);
}

void command(Input& in, uint8_t kind) {
    sim::ScsiCommand c;
    const unsigned cdb = in.byte() % 16 + 1;
    c.cdb = in.bytes(cdb);
    c.to_host = !(kind & 2);
    c.length = static_cast<uint32_t>(in.byte() | in.byte() << 8) % (kMaxTransfer + 1);
    if (!c.to_host) c.out = in.bytes(c.length);
    queued<sim::ScsiResult>([c](auto finish) { sim::board().usb_disk.command(c, finish); }, "a SCSI command");
}

void raw_packet(Input& in) {
    const sim::Bytes packet = in.bytes(in.byte() % 65);
    queued<sim::Transfer>([packet](auto finish) { sim::board().usb_disk.send_raw(packet, finish); }, "a raw packet");
    queued<sim::Transfer>([](auto finish) { sim::board().usb_disk.read_status(finish); }, "the status read");
    queued<bool>([](auto finish) { sim::board().usb_disk.reset_recovery([finish] { finish(true); }); },
                 "reset recovery");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::boot(fuzz::Fat::fat12, {{"tx.ini", "mode=2\n"}})) fuzz::finding("the volume did not mount");
    MSC_Enable();
    sim::board().usb_host.plug(true);
    if (!run_until([] { return sim::board().usb_host.ready(); })) fuzz::finding("the device did not enumerate");
    Input in{data, size};
    for (unsigned n = 0; n < kMaxCommands && in.left; ++n) {
        const uint8_t kind = in.byte();
        if (kind & 1) raw_packet(in);
        else command(in, kind);
    }
    return 0;
}
