// The ARM image on the emulated Cortex-M3 (tazu-emu --arm): emulated
// instructions per wall second (counter "insn_per_s") and virtual seconds per
// wall second ("sim_s_per_s"), for a run that mostly sleeps (the plane model
// on PPM) and a busier one (CRSF at 250 frames a second, each with its own
// mixer pass), and the figures of --cpu-report for the mixer pass and the
// model load in emulated instructions ("mixer_insn", "filter_insn",
// "model_load_insn"), to set beside the QEMU counts of bench-m3; and the
// stack's low-water mark in the calibration and USB loops (ArmStack).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "emu/app.h"

namespace {

const std::string kElf = QV_ARM_BUILD "/src/firmware.elf";
const std::string kVolume = QV_ARM_BUILD "/fs/default.img";

// A scratch directory for one benchmark, gone when it ends, early or not.
class Scratch {
  public:
    Scratch() { ok_ = mkdtemp(dir_) != nullptr; }
    ~Scratch() {
        if (ok_) std::system(("rm -rf '" + std::string(dir_) + "'").c_str());
    }
    bool ok() const { return ok_; }
    std::string operator/(const std::string& name) const { return std::string(dir_) + "/" + name; }

  private:
    char dir_[32] = "/tmp/qvbench-XXXXXX";
    bool ok_;
};

// Runs tazu-emu --arm in-process with --cpu-report; what it printed.
std::string run_arm(const std::string& image, const std::string& script, double seconds, int& status) {
    char out[] = "/tmp/qvbench-out-XXXXXX";
    const int fd = mkstemp(out);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fd, 1);
    status = emu::app_main({"--arm", kElf, "--headless", "--until", std::to_string(seconds), "--image", image,
                            "--script", script, "--cpu-report"});
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(fd);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(out);
    return text.str();
}

double figure(const std::string& report, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(report, m, std::regex(pattern)) ? std::stod(m[1]) : 0;
}

// Arg 0: the plane model on PPM; 1: the quad on CRSF.
void ArmRun(benchmark::State& state) {
    if (access(kElf.c_str(), R_OK) != 0) return state.SkipWithError("no ARM build (cmake --preset arm)");
    const bool crsf = state.range(0) == 1;
    const double seconds = 30;
    const Scratch dir;
    if (!dir.ok()) return state.SkipWithError("no scratch directory");
    const std::string image = dir / "tazu.img", script = dir / "s.txt";
    std::ofstream(script) << "0 stick LEFT_V -100\n";
    std::string report;
    int status = 0;
    double instructions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string setup = "cp '" + kVolume + "' '" + image + "'";
        if (crsf)
            setup += " && MTOOLS_SKIP_CHECK=1 mtype -i '" + image +
                     "' ::tx.ini | sed 's/^current_model=1/current_model=2/' > '" + dir / "tx.ini" +
                     "' && MTOOLS_SKIP_CHECK=1 mcopy -o -i '" + image + "' '" + dir / "tx.ini" + "' ::tx.ini";
        if (std::system(setup.c_str()) != 0) return state.SkipWithError("cannot make the volume");
        state.ResumeTiming();
        report = run_arm(image, script, seconds, status);
        instructions += figure(report, "([0-9]+) instructions \\(one cycle");
    }
    if (status != 0) return state.SkipWithError("the run did not end with a normal power-off");
    state.counters["insn_per_s"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
    state.counters["sim_s_per_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["asleep_pct"] = figure(report, "asleep in WFI ([0-9.]+) %");
    state.counters["mixer_insn"] = figure(report, "MIXER_CalcChannels [0-9]+ calls, ([0-9]+) instructions");
    state.counters["filter_insn"] = figure(report, "ADC_Filter [0-9]+ calls, ([0-9]+) instructions");
    state.counters["model_load_insn"] = figure(report, "CONFIG_ReadModel [0-9]+ calls, ([0-9]+) instructions");
}
BENCHMARK(ArmRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two nested loops, reached through the menus by keys: the stick
// calibration (transmitter menu, configuration, "Calibrate", a full session)
// and the USB drive (main menu, USB, ENTER on and off).
constexpr const char* kCalibration =
    "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.5 tap ENTER\n"
    "+0.3 stick RIGHT_H 100\n+0.3 stick RIGHT_H -100\n+0.3 stick LEFT_V 100\n+0.3 stick LEFT_V -100\n"
    "+0.3 stick RIGHT_H 0\n+0.3 stick LEFT_V 0\n+0.3 tap ENTER\n+0.5 tap ENTER\n";
constexpr const char* kUsbDrive = "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.5 tap ENTER\n+2 tap ENTER\n";

// The stack's low-water mark on the emulated core, from --cpu-report, against
// the linker script's reserve: in the loop's function ("loop_stack_bytes",
// interrupts on top of it included) and over the whole run
// ("deepest_stack_bytes"). Arg 0: the calibration (PAGE_CalibInit); 1: the
// USB drive (usb_action, whose loop waits for ENTER, then reads the model
// again). The USB peripheral is not modelled on the emulated core, so the USB
// interrupts are not in the figure.
void ArmStack(benchmark::State& state) {
    if (access(kElf.c_str(), R_OK) != 0) return state.SkipWithError("no ARM build (cmake --preset arm)");
    const bool usb = state.range(0) == 1;
    const Scratch dir;
    if (!dir.ok()) return state.SkipWithError("no scratch directory");
    const std::string image = dir / "tazu.img", script = dir / "s.txt";
    std::ofstream(script) << (usb ? kUsbDrive : kCalibration);
    std::string report;
    int status = 0;
    for (auto _ : state) {
        if (std::system(("cp '" + kVolume + "' '" + image + "'").c_str()) != 0)
            return state.SkipWithError("cannot make the volume");
        report = run_arm(image, script, 8, status);
    }
    if (status != 0) return state.SkipWithError("the run did not end with a normal power-off");
    const std::string loop = usb ? "usb_action" : "PAGE_CalibInit";
    state.SetLabel(usb ? "USB drive loop" : "calibration loop");
    state.counters["loop_stack_bytes"] = figure(report, "stack: " + loop + " ([0-9]+) bytes deep");
    state.counters["deepest_stack_bytes"] = figure(report, "stack: deepest ([0-9]+) bytes");
    state.counters["stack_reserve_bytes"] = figure(report, "stack: deepest [0-9]+ bytes \\(reserve ([0-9]+) bytes");
}
BENCHMARK(ArmStack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
