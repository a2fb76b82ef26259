// tazu-emu: boots the firmware over the simulated transmitter.
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cm3/host.h"
#include "options.h"
#include "sim/board.h"

int tazu_firmware_main(void);

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
constexpr sim::Time kShutdownGrace = sim::ms(10000);

void on_sigint(int) { g_interrupted = 1; }

std::string seconds(sim::Time t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(t) / 1e9);
    return buf;
}

// Turns the power switch off at `t`; a firmware that has not released the
// latch some seconds later is reported as stuck.
void schedule_power_off(sim::Time t) {
    sim::mcu().sched.at(t, [] {
        sim::board().set_power_switch(false);
        sim::mcu().sched.at(sim::mcu().now() + kShutdownGrace, [] {
            sim::halt(1, "firmware fault: the power latch was not released after the power switch went off");
        });
    });
}

void pace_to_wall_clock() {
    const auto start = std::chrono::steady_clock::now();
    sim::mcu().pacer = [start](sim::Time t) {
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(t));
        if (g_interrupted) {
            g_interrupted = 0;
            sim::board().set_power_switch(false);
        }
    };
}

// The flash chip over the volume file; a message when the file is unusable.
std::optional<std::string> fit_flash(const emu::Options& opt) {
    const sim::FlashChip chip = *sim::flash_chip_for(opt.flash_id);
    auto store = std::make_shared<sim::FlashStore>(chip.bytes);
    if (auto err = store->attach(opt.image, QV_DEFAULT_IMAGE)) return err;
    sim::fit_flash(chip, std::move(store));
    return std::nullopt;
}

void report_usb_mode() {
    sim::board().on_usb_connect([] {
        std::fprintf(stderr, "tazu-emu: USB mass-storage mode at %s s (the volume is offered to a computer)\n",
                     seconds(sim::mcu().now()).c_str());
    });
}

}  // namespace

int main(int argc, char** argv) {
    emu::Options opt;
    if (auto err = emu::parse_options(std::vector<std::string>(argv + 1, argv + argc), opt)) {
        std::fprintf(stderr, "tazu-emu: %s\n", err->c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(emu::usage().c_str(), stdout);
        return 0;
    }
    if (auto err = fit_flash(opt)) {
        std::fprintf(stderr, "tazu-emu: %s\n", err->c_str());
        return 1;
    }
    cm3_host_power_on();
    report_usb_mode();
    for (int i = 0; i < 3; ++i) sim::mcu().uid[i] = opt.uid[i];
    if (opt.until) schedule_power_off(static_cast<sim::Time>(*opt.until * 1e9));
    if (!opt.headless) {
        std::fprintf(stderr, "tazu-emu: running in real time; Ctrl-C turns the power switch off\n");
        std::signal(SIGINT, on_sigint);
        pace_to_wall_clock();
    }
    try {
        tazu_firmware_main();
    } catch (const sim::Halt& h) {
        if (h.status == 0) {
            std::printf("tazu-emu: power off at %s s\n", seconds(sim::mcu().now()).c_str());
        } else {
            std::fprintf(stderr, "tazu-emu: %s (at %s s)\n", h.why.c_str(), seconds(sim::mcu().now()).c_str());
        }
        return h.status;
    }
    std::fprintf(stderr, "tazu-emu: firmware fault: main returned\n");
    return 1;
}
