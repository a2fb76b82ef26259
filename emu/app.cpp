// One emulator run from its command line: check everything, open the
// outputs, boot the firmware over the simulated transmitter, report the end.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "arm_run.h"
#include "cm3/host.h"
#include "extension.h"
#include "options.h"
#include "power_signals.h"
#include "run.h"
#include "script.h"
#include "sim/board/board.h"
#include "sim/mcu/fault_trap.h"
#include "tui/tui.h"

// The firmware's own entry point, linked into this program for host runs. boot() calls it, and an
// --arm run never reaches it.
int tazu_firmware_main(void);

namespace {

// Refusals that do not come as a Halt end here with status 2, which sets them apart from the 1
// that boot() itself gives a run that failed.
int bad_usage(const std::string& why) {
    std::fprintf(stderr, "tazu-emu: %s\n", why.c_str());
    return 2;
}

// Returns an error text, or nothing when the steps are ready or no script was given. Warnings go
// to stderr and do not stop the run.
std::optional<std::string> load_script(const emu::Options& opt, std::vector<emu::ScriptStep>& steps) {
    const std::string* path = opt.value("--script");
    if (!path) return std::nullopt;
    std::string text;
    if (auto e = emu::read_script(*path, text)) return "--script " + *path + ": " + *e;
    std::vector<std::string> warnings;
    if (auto e = emu::parse_script(text, opt, steps, warnings)) return "--script " + *path + ": " + *e;
    for (const std::string& w : warnings)
        std::fprintf(stderr, "tazu-emu: warning: --script %s: %s\n", path->c_str(), w.c_str());
    return std::nullopt;
}

// The queued actions keep references to the run and to the elements of steps, so both must stay
// alive, and the vector unchanged, until boot() has returned.
void schedule(emu::Run& run, const std::vector<emu::ScriptStep>& steps) {
    for (const emu::ScriptStep& s : steps)
        sim::mcu().sched.at(s.at, [&run, &s] { s.step(run); });
    // Virtual time counts nanoseconds, so --until 2.5 queues the power-off at 2500000000.
    if (const auto until = run.options().until)
        sim::mcu().sched.at(static_cast<sim::Time>(*until * 1e9), [&run] { run.power_off(); });
}

// Powers the board and takes the inputs that can refuse the run; a halt
// when one does.
std::optional<sim::Halt> power_up(emu::Run& run) {
    try {
        // The emulated core is built on the board's microcontroller, so the board gets its power
        // before the core does.
        if (run.arm) sim::power_on();
        else cm3_host_power_on();
        if (run.arm) run.arm->power_on(run.value("--cpu-report") != nullptr);
        for (int i = 0; i < 3; ++i) sim::mcu().uid[i] = run.options().uid[i];
        for (const emu::Extension& e : emu::extensions())
            if (e.accept) e.accept(run);
        return std::nullopt;
    } catch (const sim::Halt& h) {
        return h;
    }
}

// Lets every extension attach and boots the firmware; returns how the run
// ended.
sim::Halt boot(emu::Run& run, const std::vector<emu::ScriptStep>& steps) {
    run.set_live(true);
    try {
        for (const emu::Extension& e : emu::extensions())
            if (e.attach) e.attach(run);
        schedule(run, steps);
        emu::watch_power_signals(run);
        if (!run.options().headless)
            if (auto e = emu::tui::start(run)) return {1, *e};
        // ArmRun::run() does not return: it can only leave through an exception, such as the Halt
        // caught below. The host firmware therefore starts only without --arm.
        if (run.arm) run.arm->run();
        sim::run_trapping_faults([] { tazu_firmware_main(); });
        return {1, "firmware fault: main returned"};
    } catch (const sim::Halt& h) {
        return h;
    }
}

// Reports how the run ended; the exit status.
int report(const sim::Halt& end) {
    const std::string at = emu::seconds_text(sim::mcu().now());
    if (end.status == 0) std::printf("tazu-emu: power off at %s s\n", at.c_str());
    else std::fprintf(stderr, "tazu-emu: %s (at %s s)\n", end.why.c_str(), at.c_str());
    return end.status;
}

}  // namespace

int emu::app_main(const std::vector<std::string>& args) {
    emu::Options opt;
    if (auto e = emu::parse_options(args, opt)) return bad_usage(*e);
    if (opt.help) {
        std::fputs(emu::usage().c_str(), stdout);
        return 0;
    }
    std::vector<emu::ScriptStep> steps;
    if (auto e = load_script(opt, steps)) return bad_usage(*e);
    if (!opt.headless)
        if (auto e = emu::tui::check_terminal()) return bad_usage(*e);
    // Declared before run and so destroyed after it, because run.arm only borrows this pointer.
    std::unique_ptr<emu::ArmRun> arm;
    if (const std::string* elf = opt.value("--arm"))
        if (auto e = emu::ArmRun::load(*elf, arm)) return bad_usage(*e);
    emu::Run run(opt);
    run.arm = arm.get();
    // Outputs are opened only after power_up() has accepted the run, so a refusal there comes
    // before open_outputs() is called.
    if (auto refused = power_up(run)) return report(*refused);
    if (auto e = run.open_outputs()) return bad_usage(*e);

    sim::Halt end = boot(run, steps);
    run.set_live(false);
    emu::unwatch_power_signals();
    emu::tui::stop();
    for (const emu::Extension& e : emu::extensions())
        if (e.finish) e.finish(run);
    // A failed close turns a status of 0 into 1, but it does not replace an earlier failure, whose
    // reason is the one to report.
    if (auto e = run.close_outputs())
        if (end.status == 0) end = {1, *e};
    if (arm && opt.value("--cpu-report")) arm->report(stdout);
    return report(end);
}
