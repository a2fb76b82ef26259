/*
 * Runs a firmware image on the emulated core and measures it. load() reads the ELF file and looks
 * up the addresses of the firmware's variables, then power_on() builds the core and its
 * peripherals, and only then can the image run. While it runs, channels() and telemetry() copy
 * firmware RAM through those addresses. At the end report() turns the core's counters into text,
 * with the virtual clock as the base for the shares. The timings by function and the stack figures
 * depend on power_on() having been asked for them.
 */
#include "arm_run.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sim/board/board.h"

namespace emu {
namespace {

// The numbers are Cortex-M exception numbers, where interrupt n of the chip is vector 16 + n:
// EXTI1 is interrupt 7, hence 23. For a vector without a name the result is nullptr, and report()
// prints its number instead.
const char* vector_name(int vec) {
    switch (vec) {
    case 0: return "thread mode (main loop)";
    case 3: return "HardFault";
    case 11: return "SVCall";
    case 14: return "PendSV";
    case 15: return "SysTick (1 ms tick)";
    case 23: return "EXTI1 (mixer)";
    case 24: return "EXTI2 (watchdog trap)";
    case 27: return "DMA1 channel 1 (ADC)";
    case 29: return "DMA1 channel 3 (PPM output)";
    case 30: return "DMA1 channel 4 (USART1 TX)";
    case 39: return "EXTI9_5 (trainer input)";
    case 46: return "TIM4 (protocol timer)";
    case 53: return "USART1";
    default: return nullptr;
    }
}

// What the part spends its time on, by function; the last two are the
// nested loops of the calibration and of the USB drive, timed for their stack.
constexpr const char* kTimedFunctions[] = {"ADC_Filter",        "MIXER_CalcChannels", "GUI_RefreshScreen",
                                           "CONFIG_ReadModel",  "CONFIG_WriteModel",  "PAGE_CalibInit",
                                           "usb_action"};

}  // namespace

// out is set only on success, so after an error the caller's pointer is unchanged.
std::optional<std::string> ArmRun::load(const std::string& elf, std::unique_ptr<ArmRun>& out) {
    auto run = std::make_unique<ArmRun>();
    if (auto e = sim::arm::read_elf(elf, run->image_)) return "--arm: " + *e;
    const auto channels = run->image_.symbol("Channels");
    if (!channels) return "--arm: '" + elf + "' has no symbol Channels (not a firmware image)";
    run->channels_addr_ = *channels;
    // Unlike Channels, this symbol may be absent. Address 0 then marks it as missing, and
    // telemetry() gives zeros.
    run->telemetry_addr_ = run->image_.symbol("Telemetry").value_or(0);
    // For build/tazu.elf the folder becomes build/../fs; a bare file name counts from the current
    // directory and gives ./../fs.
    const size_t slash = elf.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : elf.substr(0, slash);
    run->volume_folder_ = dir + "/../fs";
    out = std::move(run);
    return std::nullopt;
}

void ArmRun::power_on(bool time_functions) {
    // The peripherals were built with a reference to the core, so the old ones must go before the
    // assignment below destroys the old core.
    regs_.reset();
    core_ = std::make_unique<sim::arm::CortexM3>(sim::mcu(), image_, [](const std::string& line) {
        std::fprintf(stderr, "tazu-emu: warning: %s (at %.6f s)\n", line.c_str(), sim::mcu().now() / 1e9);
    });
    regs_ = std::make_unique<sim::arm::Peripherals>(sim::mcu(), *core_);
    if (!time_functions) return;
    // The stack may grow down to the end of the variables, so that address is the floor of the
    // watch. An image without the symbol runs unwatched.
    if (auto floor = image_.symbol("_ebss")) core_->watch_stack(*floor);
    for (const char* name : kTimedFunctions)
        if (auto at = image_.function(name)) core_->time_calls(*at);
}

// Before power_on() there is no core to read, and the caller gets sixteen zeros rather than an
// error.
void ArmRun::channels(int32_t out[16]) {
    const uint8_t* p = core_ ? core_->memory(channels_addr_, 16 * 4) : nullptr;
    if (p) std::memcpy(out, p, 16 * 4);
    else std::memset(out, 0, 16 * 4);
}

void ArmRun::telemetry(uint8_t* out, size_t bytes) {
    const uint8_t* p = core_ && telemetry_addr_ ? core_->memory(telemetry_addr_, bytes) : nullptr;
    if (p) std::memcpy(out, p, bytes);
    else std::memset(out, 0, bytes);
}

void ArmRun::report(FILE* f) const {
    if (!core_) return;
    const sim::arm::CpuUse& use = core_->cpu_use();
    const double total = static_cast<double>(sim::mcu().now());
    // The test for zero covers a run that ended before the clock moved. One second out of four
    // gives 25.00.
    const auto share = [total](sim::Time t) { return total > 0 ? 100.0 * static_cast<double>(t) / total : 0.0; };
    std::fprintf(f, "cpu: %.3f s of virtual time, %llu instructions (one cycle each at the system clock)\n",
                 total / 1e9, static_cast<unsigned long long>(core_->cycles()));
    std::fprintf(f, "cpu: asleep in WFI %.2f %%\n", share(use.asleep));
    std::vector<int> busy;
    for (int v = 0; v < sim::Nvic::kVectors; ++v)
        if (use.context[v].busy) busy.push_back(v);
    std::sort(busy.begin(), busy.end(), [&](int a, int b) { return use.context[a].busy > use.context[b].busy; });
    for (int v : busy) {
        const sim::arm::CpuUse::Context& c = use.context[v];
        const char* name = vector_name(v);
        const std::string label = name ? name : "vector " + std::to_string(v);
        // Vector 0 is thread mode, which is not entered like an interrupt, so it gets a share but
        // no count or average.
        if (v == 0) {
            std::fprintf(f, "cpu: %s %.2f %%\n", label.c_str(), share(c.busy));
            continue;
        }
        // Times are in nanoseconds: 3000000 busy over 1000 entries prints as 3.0 us each.
        std::fprintf(f, "cpu: %s %.2f %%, %llu entries, %.1f us each on average, longest %.1f us\n", label.c_str(),
                     share(c.busy), static_cast<unsigned long long>(c.entries),
                     c.entries ? static_cast<double>(c.busy) / 1e3 / static_cast<double>(c.entries) : 0.0,
                     static_cast<double>(c.longest) / 1e3);
    }
    report_calls(f);
    report_stack(f);
}

// The stack's depth below its top (the end of the firmware's RAM), against
// the reserve the linker script keeps for it.
void ArmRun::report_stack(FILE* f) const {
    const auto top = image_.symbol("_stack"), floor = image_.symbol("_ebss");
    const uint32_t low = core_->stack_low();
    // A low mark of 0 is taken as no measurement. Without both symbols there is nothing to measure
    // against, so the stack part is left out.
    if (!top || !floor || !low) return;
    const unsigned reserve = image_.symbol("_stack_reserve").value_or(0);
    std::fprintf(f, "cpu: stack: deepest %u bytes (reserve %u bytes, %u bytes between the variables and the top)\n",
                 *top - low, reserve, *top - *floor);
    for (const char* name : kTimedFunctions) {
        const auto at = image_.function(name);
        const sim::arm::CallTimes* t = at ? core_->call_times(*at) : nullptr;
        // The depth is counted from the top of the stack, so it includes what the callers had
        // already used. With the top at 0x20010000 and a low mark of 0x2000f000 it is 4096 bytes.
        if (t && t->calls && t->stack_low) std::fprintf(f, "cpu: stack: %s %u bytes deep\n", name, *top - t->stack_low);
    }
}

// Instructions and virtual time a call, interrupts that preempt it and the
// waits for the bus included.
void ArmRun::report_calls(FILE* f) const {
    for (const char* name : kTimedFunctions) {
        const auto at = image_.function(name);
        const sim::arm::CallTimes* t = at ? core_->call_times(*at) : nullptr;
        // Skipping functions that were not called also keeps the divisions by n below from
        // dividing by zero.
        if (!t || !t->calls) continue;
        const double n = static_cast<double>(t->calls);
        std::fprintf(f, "cpu: %s %llu calls, %.0f instructions %.1f us on average, longest %llu instructions %.1f us\n",
                     name, static_cast<unsigned long long>(t->calls), static_cast<double>(t->cycles) / n,
                     static_cast<double>(t->time) / 1e3 / n, static_cast<unsigned long long>(t->longest),
                     static_cast<double>(t->longest_time) / 1e3);
    }
}

}  // namespace emu

// Unicorn 2.0.1 keeps a code-page bitmap it allocates when the firmware
// writes over code it has translated (a module image loaded again), past
// uc_close: not ours to free, so the leak checker of sanitizer builds is told.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn.so\n"; }
// The leak checker looks this function up by name, hence the C linkage. The option stops it from
// listing the suppressions it matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
