// The part's own core: the ARM firmware image runs on Unicorn as a Cortex-M3,
// over the simulated MCU's peripherals (through their register faces) and
// its virtual clock. Virtual time follows the instruction count, one cycle
// an instruction at the system clock (flash wait states, taken-branch and
// load/store cycles are left out, so code runs somewhat faster than on the
// part). Instructions run in exact slices that end at the next hardware
// event; interrupts are taken between slices, never inside an IT block.
// Exceptions are entered and returned here, as Unicorn does not unstack: the
// 8-word frame is pushed on entry (with the r1p1 core's optional 8-byte
// alignment, CCR.STKALIGN), the handler returns to a trampoline address, and
// reaching it tail-chains or unstacks. WFI sleeps until an interrupt could
// preempt. A processor fault (an unmapped access, a write to flash, an
// undefined instruction) takes the firmware's hard-fault path; when that
// handler waits for the reset, the run ends with the fault named.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/arm/bus.h"
#include "sim/arm/elf_image.h"
#include "sim/mcu/mcu.h"

struct uc_struct;

namespace sim::arm {

constexpr uint32_t kFlashBase = 0x08000000, kFlashSize = 0x20000;
constexpr uint32_t kRamBase = 0x20000000, kRamSize = 0x5000;
constexpr uint32_t kFirmwareEntry = 0x08003000;
constexpr uint32_t kModuleAreaBase = 0x20004000, kModuleAreaSize = 0x1000;

// Where the CPU's time went, by context (vector 0: thread mode).
struct CpuUse {
    struct Context {
        Time busy = 0;  // run in this context itself, preemptions excluded
        uint64_t entries = 0;
        Time longest = 0;  // the longest single entry
    };
    Context context[Nvic::kVectors];
    Time asleep = 0;  // in WFI
};

// The calls of one function, from its first instruction to the return to
// its caller, interrupts that preempt it and the core's waits for the bus
// (SPI frames) included.
struct CallTimes {
    uint64_t calls = 0;
    uint64_t cycles = 0, longest = 0;  // instructions
    Time time = 0, longest_time = 0;   // virtual time
    uint32_t stack_low = 0;  // the lowest stack address written in a call (0: no stack watch)
};

class CortexM3 {
  public:
    CortexM3(Mcu& m, const ElfImage& image, Bus::Warn warn);
    ~CortexM3();
    CortexM3(const CortexM3&) = delete;

    Bus& bus() { return bus_; }
    // A peripheral's registers on the bus. Its 4 KB pages become a window
    // of the core; an access to the reserved space between such pages faults
    // as precisely as one to unmapped memory.
    void add_peripheral(uint32_t base, uint32_t size, const char* name, Face& face, Bus::Clock clock = {});
    // From reset (SP and PC from the vector table at the firmware's entry)
    // until the run ends: sim::Halt is thrown.
    [[noreturn]] void run();
    // The firmware's RAM and flash, for back doors (null outside them).
    uint8_t* memory(uint32_t addr, uint32_t bytes);
    // Accounted up to now.
    const CpuUse& cpu_use() {
        account();
        return use_;
    }
    // Cycles run so far.
    uint64_t cycles() const { return executed_; }
    // Times the calls of the function at `entry` (one function at a time
    // may be in a call: a recursive or nested call counts as part of it).
    void time_calls(uint32_t entry) { timed_.push_back({entry & ~1u, {}, 0, 0, 0, 0, false}); }
    const CallTimes* call_times(uint32_t entry) const;
    // The stack's low-water mark: RAM from `floor` (the end of the
    // firmware's variables) up to the stack pointer is painted at reset and
    // again when a timed call begins; the lowest word changed since is the
    // deepest the stack went, interrupts on top included. 0 before the run
    // or without a floor.
    void watch_stack(uint32_t floor) { stack_floor_ = (floor + 3) & ~3u; }
    uint32_t stack_low();
    // CCR.STKALIGN: 8-byte aligned exception frames.
    bool stack_align = false;

    // Called by the memory hooks.
    void before_access();
    void after_access();
    void bus_error(const char* kind, uint32_t addr);
    void code(uint32_t addr);
    void end_after_slice(const Halt& h);
    void exception_raised(uint32_t intno);

  private:
    struct Frame;
    void map_memory(const ElfImage& image);
    void map_bus_window(uint32_t base, uint32_t size);
    void sync();
    void run_slice(uint64_t n);
    uint64_t slice_length() const;
    uint64_t cycles_until(Time t) const;
    bool in_it_block() const;
    void enter(int vec, uint32_t return_pc);
    void exception_return();
    void wait_for_interrupt();
    void hard_fault(const std::string& why);
    void account();
    void timed_code(uint32_t addr);
    void paint_stack(uint32_t below);
    void fold_stack_mark();
    std::string where(uint32_t pc) const;
    uint32_t reg(int r) const;
    void set_reg(int r, uint32_t v);
    uint32_t word(uint32_t addr);
    void set_word(uint32_t addr, uint32_t v);

    Mcu& mcu_;
    uc_struct* uc_ = nullptr;
    Bus bus_;
    std::vector<uint8_t> flash_, ram_;
    std::vector<std::unique_ptr<std::pair<CortexM3*, uint32_t>>> windows_;
    std::set<uint32_t> pages_;  // of the peripheral windows
    // Instruction count and the clock: time = anchor_t_ + cycles since
    // anchor_n_ at hz_, moved on by stalls the peripherals charge.
    uint64_t executed_ = 0, budget_ = 0, anchor_n_ = 0;
    Time anchor_t_ = 0;
    uint32_t hz_ = 0;
    uint32_t pc_ = 0;  // the instruction running now
    bool stopped_ = false;
    std::string fault_;  // a fault raised inside the slice
    std::optional<Halt> end_;  // the run ended inside the slice
    int pending_exception_ = -1;
    Time accounted_t_ = 0;
    std::vector<Time> entry_busy_;  // own time of each active context at entry
    CpuUse use_;
    struct Timed {
        uint32_t entry;
        CallTimes times;
        uint32_t return_pc, return_sp;
        uint64_t start;
        Time start_time;
        bool in_call;
    };
    // The time at the instruction running now.
    Time exact_now() const;
    std::vector<Timed> timed_;
    uint32_t stack_floor_ = 0, painted_below_ = 0, stack_low_ = 0;
};

}  // namespace sim::arm
