// The USB port: `usb attach` plugs in a simulated computer that enumerates
// the transmitter and probes its disk as an operating system does, `usb
// detach` unplugs it, `usb read LBA COUNT FILE` and `usb write LBA FILE` move
// blocks; `--usb-log` has a line per command block, data phase, status,
// stall and reset. `--usb-redir SOCKET` offers the device to a real computer
// through QEMU's usb-redir instead.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "args.h"
#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "sim/peers/usb_redir.h"

namespace emu {
namespace {

// Drives the board's USB port from script actions or hands it to a bridge on a socket. The parse
// functions check the arguments before the run and return steps; a step puts its work on the
// host's queue, and each queued operation calls next when it is over to let the following one
// start. Failures during the run go to stderr and do not stop it. accept sets up the bridge,
// attach hooks the log, and finish undoes both and tells of operations left over.
constexpr uint32_t kBlock = 4096;

std::unique_ptr<sim::UsbRedir> g_redir;
// The largest 32-bit block address and 16-bit block count, the field sizes of the SCSI READ(10)
// and WRITE(10) commands. A double holds both exactly.
constexpr double kMaxLba = 4294967295.0, kMaxCount = 65535;

void report(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "tazu-emu: %s failed at %s s: %s\n", what.c_str(), seconds_text(sim::mcu().now()).c_str(),
                 why.c_str());
}

const char* outcome_text(const sim::ScsiResult& r) {
    switch (r.outcome) {
    case sim::ScsiResult::Passed: return "passed";
    case sim::ScsiResult::Failed: return "the disk refused it";
    case sim::ScsiResult::PhaseError: return "the transfer broke off";
    case sim::ScsiResult::Stalled: return "the command block was stalled";
    default: return "no device answered";
    }
}

// The arguments are captured by value because the command runs after the caller has returned. then
// may be null, and it is called only for a command that passed.
void queue_command(std::string what, sim::ScsiCommand c, std::function<void(const sim::ScsiResult&)> then) {
    sim::board().usb_host.queue([what, c, then](std::function<void()> next) {
        sim::board().usb_disk.command(c, [what, then, next](sim::ScsiResult r) {
            if (!r.passed()) report(what, outcome_text(r));
            else if (then) then(r);
            // Called after success and failure alike, so a refused command does not hold up those
            // behind it.
            next();
        });
    });
}

Step attach_step() {
    return [](Run&) {
        sim::board().usb_host.plug(true);
        // The probe takes its place in the queue, so reads and writes scripted after the attach
        // come behind it.
        sim::board().usb_host.queue([](std::function<void()> next) {
            sim::board().usb_disk.probe([next](bool ok) {
                if (!ok) report("usb attach", "the disk did not answer the probe");
                next();
            });
        });
    };
}

Parsed parse_read(const Args& args) {
    if (auto e = arg_count(args, 4, 4, "read LBA COUNT FILE")) return Parsed::fail(*e);
    double lba, count;
    if (auto e = number_arg(args[1], 0, kMaxLba, "LBA", lba)) return Parsed::fail(*e);
    if (auto e = number_arg(args[2], 1, kMaxCount, "COUNT", count)) return Parsed::fail(*e);
    // Must precede the casts below, which would otherwise turn LBA 1.5 into block 1 without a
    // word.
    if (lba != std::floor(lba) || count != std::floor(count)) return Parsed::fail("LBA and COUNT are whole blocks");
    const std::string file = args[3], what = "usb read " + args[1] + " " + args[2] + " " + file;
    const auto cmd = sim::MassStorageHost::read10(static_cast<uint32_t>(lba), static_cast<uint16_t>(count), kBlock);
    // Copies the texts and the command, since the step outlives this function.
    return {[=](Run&) {
                queue_command(what, cmd, [what, file](const sim::ScsiResult& r) {
                    // Opened once the data has arrived, so a failed read leaves an existing file
                    // alone. A failed open also leaves the stream in error, which the check after
                    // the write reports.
                    std::ofstream out(file, std::ios::binary | std::ios::trunc);
                    out.write(reinterpret_cast<const char*>(r.data.data()), static_cast<std::streamsize>(r.data.size()));
                    if (!out) report(what, "cannot write " + file);
                });
            },
            {}};
}

// The file is read when the script is checked, so the run writes what was
// there then.
Parsed parse_write(const Args& args) {
    if (auto e = arg_count(args, 3, 3, "write LBA FILE")) return Parsed::fail(*e);
    double lba;
    if (auto e = number_arg(args[1], 0, kMaxLba, "LBA", lba)) return Parsed::fail(*e);
    if (lba != std::floor(lba)) return Parsed::fail("LBA is a whole block");
    std::ifstream in(args[2], std::ios::binary);
    if (!in) return Parsed::fail("cannot read " + args[2]);
    sim::Bytes data{std::istreambuf_iterator<char>(in), {}};
    // 8192 bytes make two blocks and 5000 are refused. Empty needs its own test because 0 % 4096
    // is 0.
    if (data.empty() || data.size() % kBlock || data.size() / kBlock > kMaxCount)
        return Parsed::fail(args[2] + " is not a whole number of 4096-byte blocks (1 to 65535)");
    const std::string what = "usb write " + args[1] + " " + args[2];
    // data is moved into the command and must not be used after this; the size checks come first
    // for that reason.
    const auto cmd = sim::MassStorageHost::write10(static_cast<uint32_t>(lba), std::move(data), kBlock);
    // The step carries its own copy of the command, file contents included. A write has nothing to
    // do on success, hence the null callback.
    return {[=](Run&) { queue_command(what, cmd, nullptr); }, {}};
}

Parsed parse_usb(const Args& args, const Options& opt) {
    // Tested before the verb, so no scripted action can plug, unplug or use a port that belongs to
    // the bridge.
    if (opt.value("--usb-redir")) return Parsed::fail("--usb-redir gives the USB port to a real computer");
    if (args.empty()) return Parsed::fail("needs attach, detach, read LBA COUNT FILE or write LBA FILE");
    const char* verb = args[0].c_str();
    if (!strcasecmp(verb, "attach") || !strcasecmp(verb, "detach")) {
        if (auto e = arg_count(args, 1, 1, "attach or detach alone")) return Parsed::fail(*e);
        if (!strcasecmp(verb, "attach")) return {attach_step(), {}};
        return {[](Run&) { sim::board().usb_host.plug(false); }, {}};
    }
    if (!strcasecmp(verb, "read")) return parse_read(args);
    if (!strcasecmp(verb, "write")) return parse_write(args);
    return Parsed::fail("unknown usb action '" + args[0] + "' (one of attach detach read write)");
}

// The cable is in from the start: the computer sees the transmitter once
// the firmware turns its pull-up on. The bridge is kept only once it
// listens, and dropped while the board it hooks into is still there.
void accept(Run& run) {
    const std::string* socket = run.value("--usb-redir");
    if (!socket) return;
    auto redir = std::make_unique<sim::UsbRedir>(sim::mcu().sched, sim::board().usb_host);
    if (auto e = redir->listen(*socket)) {
        redir.reset();
        // The lines below dereference redir, so they rely on halt not returning.
        sim::halt(1, *e);
    }
    redir->note = [](const std::string& line) { std::fprintf(stderr, "tazu-emu: %s\n", line.c_str()); };
    g_redir = std::move(redir);
    sim::board().usb_host.plug(true);
}

void attach(Run& run) {
    Output& out = run.output("--usb-log");
    if (!out.is_open()) return;
    // The callback keeps a reference to this run's Output; finish clears it so that the host does
    // not log through it afterwards.
    sim::board().usb_host.log = [&out](const std::string& line) {
        out.printf("%llu %s\n", static_cast<unsigned long long>(sim::mcu().now() / 1000), line.c_str());
    };
}

void finish(Run&) {
    // The bridge was built on the board's scheduler and USB host, so it goes before the rest is
    // wound up.
    g_redir.reset();
    sim::UsbHost& host = sim::board().usb_host;
    host.log = nullptr;
    // Operations can be left over because the run ended too soon or because no device came up to
    // serve them; ready() tells the two apart.
    if (host.busy())
        std::fprintf(stderr, "tazu-emu: %zu USB operation(s) not done when the run ended (%s)\n", host.queued(),
                     host.ready() ? "still running" : "no device on the bus");
}

std::vector<std::string> panel() {
    const sim::UsbHost& host = sim::board().usb_host;
    if (!host.plugged()) return {"USB: unplugged"};
    // A plugged cable is not enough: the disk's size is shown once the host reports a device
    // ready.
    if (!host.ready()) return {"USB: cable in, no device"};
    const auto& disk = sim::board().usb_disk;
    return {"USB: disk of " + std::to_string(disk.block_count) + " x " + std::to_string(disk.block_size) + " bytes"};
}

const bool registered = add_extension({
    .name = "usb",
    .options = {{"--usb-redir",
                 [](const std::string& v) -> Error {
                     // Refuses just the empty path; whether the socket can be opened shows when
                     // accept calls listen.
                     if (v.empty()) return "--usb-redir needs the path of a unix socket";
                     return std::nullopt;
                 }}},
    .outputs = {"--usb-log"},
    .actions = {{"usb", parse_usb}},
    .accept = accept,
    .attach = attach,
    .finish = finish,
    .panel = panel,
});

}  // namespace
}  // namespace emu
