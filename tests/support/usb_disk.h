// Test fixture part: the simulated computer on the USB port, driven from a
// test body. Each call queues one operation on the host and runs the machine
// in virtual time until it is done.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/board/board.h"

namespace qvtest {

class UsbComputer {
  public:
    UsbComputer() {
        sim::board().usb_host.log = [this](const std::string& line) { log.push_back(line); };
    }
    static sim::UsbHost& host() { return sim::board().usb_host; }
    static sim::MassStorageHost& disk() { return sim::board().usb_disk; }

    // Runs the machine until `done()` or the limit (virtual time).
    template <class F>
    static bool run_until(F done, sim::Time limit = sim::ms(60000)) {
        const sim::Time end = sim::mcu().now() + limit;
        while (!done() && sim::mcu().now() < end) sim::mcu().run_until(sim::mcu().now() + sim::us(500));
        return done();
    }
    // Cable in; true once the device has enumerated.
    static bool plug_in() {
        host().plug(true);
        return run_until([] { return host().ready(); }, sim::ms(2000));
    }

    sim::ScsiResult scsi(sim::ScsiCommand c) {
        return queued<sim::ScsiResult>([c](auto finish) { disk().command(c, finish); });
    }
    sim::Transfer control(sim::SetupPacket s, sim::Bytes out = {}) {
        return queued<sim::Transfer>([s, out](auto finish) { host().control(s, out, finish); });
    }
    // A packet on the bulk OUT endpoint as it stands (a command block or not).
    sim::Transfer raw_out(sim::Bytes packet) {
        return queued<sim::Transfer>([packet](auto finish) { disk().send_raw(packet, finish); });
    }
    sim::Transfer status_in() {
        return queued<sim::Transfer>([](auto finish) { disk().read_status(finish); });
    }
    void reset_recovery() {
        queued<bool>([](auto finish) { disk().reset_recovery([finish] { finish(true); }); });
    }

    std::vector<std::string> log;

  private:
    // Queues `start(finish)` and waits for it to call finish(result).
    template <class R, class Start>
    static R queued(Start start) {
        auto result = std::make_shared<std::optional<R>>();
        host().queue([start, result](std::function<void()> next) {
            start([result, next](R r) {
                *result = std::move(r);
                next();
            });
        });
        EXPECT_TRUE(run_until([result] { return result->has_value(); })) << "the USB operation did not finish";
        return result->value_or(R{});
    }
};

}  // namespace qvtest
