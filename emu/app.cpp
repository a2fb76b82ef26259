// One emulator run from its command line: check everything, open the
// outputs, boot the firmware over the simulated transmitter, report the end.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "arm_run.h"
#include "cm3/host.h"
#include "extension.h"
#include "options.h"
#include "run.h"
#include "script.h"
#include "sim/board/board.h"
#include "sim/mcu/fault_trap.h"
#include "tui/tui.h"

int tazu_firmware_main(void);

namespace {

int bad_usage(const std::string& why) {
    std::fprintf(stderr, "tazu-emu: %s\n", why.c_str());
    return 2;
}

std::optional<std::string> load_script(const emu::Options& opt, std::vector<emu::ScriptStep>& steps) {
    const std::string* path = opt.value("--script");
    if (!path) return std::nullopt;
    std::ifstream in(*path);
    if (!in) return "--script: cannot read '" + *path + "'";
    std::stringstream text;
    text << in.rdbuf();
    if (auto e = emu::parse_script(text.str(), opt, steps)) return "--script " + *path + ": " + *e;
    return std::nullopt;
}

void schedule(emu::Run& run, const std::vector<emu::ScriptStep>& steps) {
    for (const emu::ScriptStep& s : steps)
        sim::mcu().sched.at(s.at, [&run, &s] { s.step(run); });
    if (const auto until = run.options().until)
        sim::mcu().sched.at(static_cast<sim::Time>(*until * 1e9), [&run] { run.power_off(); });
}

// Powers the board, lets every extension attach, boots the firmware; returns
// how the run ended.
sim::Halt boot(emu::Run& run, const std::vector<emu::ScriptStep>& steps) {
    try {
        if (run.arm) sim::power_on();
        else cm3_host_power_on();
        if (run.arm) run.arm->power_on(run.value("--cpu-report") != nullptr);
        for (int i = 0; i < 3; ++i) sim::mcu().uid[i] = run.options().uid[i];
        for (const emu::Extension& e : emu::extensions())
            if (e.attach) e.attach(run);
        schedule(run, steps);
        if (!run.options().headless)
            if (auto e = emu::tui::start(run)) return {1, *e};
        if (run.arm) run.arm->run();
        sim::run_trapping_faults([] { tazu_firmware_main(); });
        return {1, "firmware fault: main returned"};
    } catch (const sim::Halt& h) {
        return h;
    }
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
    std::unique_ptr<emu::ArmRun> arm;
    if (const std::string* elf = opt.value("--arm"))
        if (auto e = emu::ArmRun::load(*elf, arm)) return bad_usage(*e);
    emu::Run run(opt);
    run.arm = arm.get();
    if (auto e = run.open_outputs()) return bad_usage(*e);

    const sim::Halt end = boot(run, steps);
    emu::tui::stop();
    for (const emu::Extension& e : emu::extensions())
        if (e.finish) e.finish(run);
    run.close_outputs();
    const std::string at = emu::seconds_text(sim::mcu().now());
    if (arm && opt.value("--cpu-report")) arm->report(stdout);
    if (end.status == 0) std::printf("tazu-emu: power off at %s s\n", at.c_str());
    else std::fprintf(stderr, "tazu-emu: %s (at %s s)\n", end.why.c_str(), at.c_str());
    return end.status;
}
