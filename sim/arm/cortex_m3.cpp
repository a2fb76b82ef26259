/*
 * Runs an ARM firmware image on Unicorn in slices, keeping simulated time in step with the
 * instruction count. run enters a ready exception or asks run_slice for a stretch that ends near
 * the next scheduled event. During a slice the hooks count instructions, pass register accesses to
 * the bus and record faults, but exceptions are entered and left between slices, with stack frames
 * built here. Time is derived from an anchor (a time, an instruction count and a rate), which is
 * renewed when a peripheral moves the clock or the rate changes.
 */
#include "sim/arm/cortex_m3.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sim::arm {
namespace {

// Handlers return here (their LR); the page is reserved space on the part.
constexpr uint32_t kTrampoline = 0x1FFFE000;
constexpr uint16_t kWfi = 0xBF30, kBranchToSelf = 0xE7FE;
constexpr uint64_t kMaxSlice = 72000;   // a millisecond at 72 MHz
constexpr uint64_t kMaskedSlice = 16;   // while PRIMASK holds an interrupt back
constexpr int kSvc = 11;
constexpr uint32_t kXpsrAlign = 1u << 9;
// The xPSR bits that hold the IT block state.
constexpr uint32_t kItMask = (3u << 25) | (0x3fu << 10);
// A stack word with this value counts as untouched.
constexpr uint32_t kStackPaint = 0xC5C5C5C5;
// The order is that of the exception frame, lowest address first; enter and exception_return rely
// on PC being entry 6 and xPSR entry 7.
constexpr int kFrameRegs[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,
                              UC_ARM_REG_R12, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_XPSR};

[[noreturn]] void fail(const char* what, uc_err err) {
    halt(1, std::string("cannot run the ARM image: ") + what + ": " + uc_strerror(err));
}
void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) fail(what, err);
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08x", static_cast<unsigned>(v));
    return b;
}

using Window = std::pair<CortexM3*, uint32_t>;

// The run may end inside an access (the power latch released, a watchdog
// reset): the end waits until the core is out of Unicorn's frames.
uint64_t mmio_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
    auto* w = static_cast<Window*>(user);
    const uint32_t addr = w->second + static_cast<uint32_t>(offset);
    uint32_t v = 0;
    try {
        // Time is brought up to this instruction first, so the peripheral answers as of now;
        // after_access then picks up what the access changed.
        w->first->before_access();
        if (!w->first->bus().read(addr, size, v)) w->first->bus_error("read of unmapped address", addr);
        w->first->after_access();
    } catch (const Halt& h) {
        w->first->end_after_slice(h);
    }
    return v;
}

void mmio_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    auto* w = static_cast<Window*>(user);
    const uint32_t addr = w->second + static_cast<uint32_t>(offset);
    try {
        w->first->before_access();
        if (!w->first->bus().write(addr, size, static_cast<uint32_t>(value)))
            w->first->bus_error("write to unmapped address", addr);
        w->first->after_access();
    } catch (const Halt& h) {
        w->first->end_after_slice(h);
    }
}

void on_code(uc_engine*, uint64_t addr, uint32_t, void* user) { static_cast<CortexM3*>(user)->code(static_cast<uint32_t>(addr)); }

bool on_invalid(uc_engine*, uc_mem_type type, uint64_t addr, int, int64_t, void* user) {
    const char* kind = "read of unmapped address";
    if (type == UC_MEM_WRITE_UNMAPPED) kind = "write to unmapped address";
    if (type == UC_MEM_WRITE_PROT) kind = "write to read-only memory at";
    if (type == UC_MEM_FETCH_UNMAPPED) kind = "instruction fetch from unmapped address";
    if (type == UC_MEM_FETCH_PROT) kind = "instruction fetch from non-executable memory at";
    static_cast<CortexM3*>(user)->bus_error(kind, static_cast<uint32_t>(addr));
    // Returning false makes Unicorn stop with an error; run_slice keeps the text recorded above
    // rather than Unicorn's own.
    return false;
}

void on_intr(uc_engine*, uint32_t intno, void* user) { static_cast<CortexM3*>(user)->exception_raised(intno); }

}  // namespace

// Unicorn uses the flash and RAM vectors in place, so they must not be resized after map_memory.
// Flash starts as 0xff, its erased state.
CortexM3::CortexM3(Mcu& m, const ElfImage& image, Bus::Warn warn)
    : mcu_(m), bus_(std::move(warn)), flash_(kFlashSize, 0xff), ram_(kRamSize, 0) {
    check(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_), "uc_open");
    check(uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_M3), "the Cortex-M3 model");
    map_memory(image);
    uc_hook h;
    // A begin address above the end (1, 0) makes a hook cover all addresses.
    check(uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), this, 1, 0), "the code hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(on_invalid), this, 1, 0), "the fault hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(on_intr), this, 1, 0), "the exception hook");
    mcu_.nvic.hand_to_core();
    mcu_.dma1.map_memory([this](uint32_t addr, uint32_t bytes) { return memory(addr, bytes); });
    hz_ = mcu_.sysclk_hz;
}

CortexM3::~CortexM3() {
    // The DMA's callback captured this object, so it is removed before the memory goes.
    mcu_.dma1.map_memory(nullptr);
    if (uc_) uc_close(uc_);
}

void CortexM3::map_memory(const ElfImage& image) {
    for (const ElfImage::Segment& s : image.segments) {
        // The first test keeps the subtraction in the second from wrapping.
        if (s.load_address < kFlashBase || s.load_address - kFlashBase + s.bytes.size() > kFlashSize)
            halt(1, "the ARM image has a segment outside the part's flash at " + hex(s.load_address));
        std::copy(s.bytes.begin(), s.bytes.end(), flash_.begin() + (s.load_address - kFlashBase));
    }
    constexpr uint32_t rx = UC_PROT_READ | UC_PROT_EXEC;
    // Booted from flash, the part shows it at 0 as well.
    check(uc_mem_map_ptr(uc_, 0, kFlashSize, rx, flash_.data()), "the flash alias");
    // Both mappings share one buffer and lack write permission, so a store to either ends up in
    // on_invalid.
    check(uc_mem_map_ptr(uc_, kFlashBase, kFlashSize, rx, flash_.data()), "the flash");
    check(uc_mem_map_ptr(uc_, kRamBase, kRamSize, UC_PROT_ALL, ram_.data()), "the RAM");
    check(uc_mem_map(uc_, kTrampoline, 0x1000, rx), "the return trampoline");
    const uint16_t loop = kBranchToSelf;
    // The code hook stops the run on reaching this address, so a handler's return shows up in
    // run_slice as PC == kTrampoline.
    check(uc_mem_write(uc_, kTrampoline, &loop, sizeof loop), "the return trampoline");
    // The core's private peripherals: what is not modelled there is reported.
    map_bus_window(0xE0000000, 0x100000);
}

void CortexM3::add_peripheral(uint32_t base, uint32_t size, const char* name, Face& face, Bus::Clock clock) {
    bus_.add(base, size, name, face, clock);
    // This range was mapped whole by map_memory, and mapping it again would fail.
    if (base >= 0xE0000000u) return;
    // Unicorn maps whole 4 KB pages, which several peripherals may share, so pages_ makes sure
    // each is mapped once. An address in such a page that belongs to no peripheral is refused by
    // the bus.
    for (uint32_t page = base & ~0xfffu; page < base + size; page += 0x1000)
        if (pages_.insert(page).second) map_bus_window(page, 0x1000);
}

void CortexM3::map_bus_window(uint32_t base, uint32_t size) {
    // Unicorn passes offsets, so each window carries its base. It is allocated on its own because
    // Unicorn keeps the pointer, which must survive windows_ growing.
    windows_.push_back(std::make_unique<Window>(this, base));
    check(uc_mmio_map(uc_, base, size, mmio_read, windows_.back().get(), mmio_write, windows_.back().get()),
          "a peripheral window");
}

// Gives a host pointer if the whole range lies in RAM or flash, else null. The checks compare with
// the room left instead of adding, so a huge length cannot wrap. The pointer is writable for flash
// too; callers that store must check for that.
uint8_t* CortexM3::memory(uint32_t addr, uint32_t bytes) {
    if (addr >= kRamBase && addr - kRamBase <= kRamSize && bytes <= kRamSize - (addr - kRamBase))
        return ram_.data() + (addr - kRamBase);
    const uint32_t f = addr >= kFlashBase ? addr - kFlashBase : addr;  // the part shows its flash at 0 too
    if (f <= kFlashSize && bytes <= kFlashSize - f) return flash_.data() + f;
    return nullptr;
}

uint32_t CortexM3::reg(int r) const {
    uint32_t v = 0;
    uc_reg_read(uc_, r, &v);
    return v;
}

void CortexM3::set_reg(int r, uint32_t v) { uc_reg_write(uc_, r, &v); }

uint32_t CortexM3::word(uint32_t addr) {
    const uint8_t* p = memory(addr, 4);
    // A vector or frame that cannot be read has no handler to go to, so the run ends.
    if (!p) halt(1, "firmware fault: lock-up (exception frame outside RAM at " + hex(addr) + ")");
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void CortexM3::set_word(uint32_t addr, uint32_t v) {
    // The test against kRamBase keeps memory from resolving a runaway stack pointer to flash.
    uint8_t* p = addr >= kRamBase ? memory(addr, 4) : nullptr;
    if (!p) halt(1, "firmware fault: lock-up (stack overflow: exception frame at " + hex(addr) + ")");
    std::memcpy(p, &v, 4);
}

Time CortexM3::exact_now() const {
    // One instruction counts as one cycle: 72 at 72 MHz are 1000 ns. The product needs 128 bits,
    // since 64 would overflow after about 256 s at that rate.
    const unsigned __int128 ns = static_cast<unsigned __int128>(executed_ - anchor_n_) * 1000000000u / hz_;
    return std::max(mcu_.now(), anchor_t_ + static_cast<Time>(ns));
}

// The clock follows the instruction count; a stall a peripheral charged
// (an SPI frame) has already moved it on, and the count restarts from there.
void CortexM3::sync() {
    // Computed from the anchor each time, so rounding does not add up over many calls.
    const unsigned __int128 ns = static_cast<unsigned __int128>(executed_ - anchor_n_) * 1000000000u / hz_;
    const Time t = anchor_t_ + static_cast<Time>(ns);
    if (t > mcu_.now()) mcu_.run_until(t);
    // Re-anchoring comes after the clock has caught up, so instructions already run are charged at
    // the old rate and later ones at the new.
    if (t < mcu_.now() || mcu_.sysclk_hz != hz_) {
        anchor_t_ = mcu_.now();
        anchor_n_ = executed_;
        hz_ = mcu_.sysclk_hz;
    }
}

uint64_t CortexM3::cycles_until(Time t) const {
    const Time now = mcu_.now();
    if (t <= now) return 0;
    // Rounds up, so that a slice of this length reaches the event: 1 ns at 72 MHz gives 1 cycle,
    // not 0.
    return static_cast<uint64_t>((static_cast<unsigned __int128>(t - now) * hz_ + 999999999u) / 1000000000u);
}

void CortexM3::before_access() { sync(); }

// What the access did may bring an event or an interrupt forward.
void CortexM3::after_access() {
    sync();
    // The budget can only shrink here. Setting it to executed_ ends the slice before the next
    // instruction, so a ready interrupt or a fault is handled at once.
    uint64_t limit = budget_;
    if (auto next = mcu_.sched.next_time()) limit = std::min(limit, executed_ + cycles_until(*next));
    if (mcu_.nvic.best_ready() >= 0 || !fault_.empty()) limit = executed_;
    budget_ = std::min(budget_, limit);
}

void CortexM3::end_after_slice(const Halt& h) {
    // The first end wins; run_slice throws it once uc_emu_start has returned.
    if (!end_) end_ = h;
    budget_ = executed_;
    uc_emu_stop(uc_);
}

void CortexM3::code(uint32_t addr) {
    // Reaching the trampoline is a handler's return, not an instruction, so it is not counted.
    if (addr == kTrampoline) {
        uc_emu_stop(uc_);
        return;
    }
    if (!timed_.empty()) timed_code(addr);
    pc_ = addr;
    // The hook runs before the instruction. With executed_ and budget_ both 100 the count goes to
    // 101 and back, and the instruction waits for the next slice. stopped_ keeps run_slice from
    // taking the halfword before PC for a WFI that just ran.
    if (++executed_ > budget_) {
        --executed_;  // the instruction does not run yet
        stopped_ = true;
        uc_emu_stop(uc_);
    }
}

const CallTimes* CortexM3::call_times(uint32_t entry) const {
    for (const Timed& t : timed_)
        if (t.entry == (entry & ~1u)) return &t.times;
    return nullptr;
}

void CortexM3::paint_stack(uint32_t below) {
    // Overwrites everything from the floor up to `below`, so `below` must not lie above the stack
    // pointer.
    for (uint32_t a = stack_floor_; a + 4 <= below; a += 4) std::memcpy(&ram_[a - kRamBase], &kStackPaint, 4);
    painted_below_ = below;
}

// Where the stack went since the last paint, into the run's mark and the
// marks of the calls in progress.
void CortexM3::fold_stack_mark() {
    // Scans up from the floor to the first word that lost its paint: if that is at floor + 0x100,
    // the stack reached down to there. If none did, the result is painted_below_.
    uint32_t a = stack_floor_;
    for (uint32_t v; a + 4 <= painted_below_; a += 4) {
        std::memcpy(&v, &ram_[a - kRamBase], 4);
        if (v != kStackPaint) break;
    }
    stack_low_ = std::min(stack_low_, a);
    for (Timed& t : timed_)
        if (t.in_call) t.times.stack_low = t.times.stack_low ? std::min(t.times.stack_low, a) : a;
}

uint32_t CortexM3::stack_low() {
    if (!stack_floor_ || !stack_low_) return 0;
    // The mark is updated only when folded, so the latest depth has to be taken in first.
    fold_stack_mark();
    return stack_low_;
}

// A call begins at the entry and ends where the stack is as it was with the
// return address in PC.
void CortexM3::timed_code(uint32_t addr) {
    for (Timed& t : timed_) {
        // A recursive entry does not start a second measurement; the outer call goes on.
        if (!t.in_call && addr == t.entry) {
            t.return_pc = reg(UC_ARM_REG_LR) & ~1u;
            t.return_sp = reg(UC_ARM_REG_SP);
            t.start = executed_;
            t.start_time = exact_now();
            if (stack_floor_) {
                // Folding comes before painting, which would erase the traces of earlier depth.
                // Painting stops at the current stack pointer, so live data stays.
                fold_stack_mark();
                paint_stack(t.return_sp);
            }
            t.in_call = true;
        } else if (t.in_call && addr == t.return_pc && reg(UC_ARM_REG_SP) == t.return_sp) {
            if (stack_floor_) fold_stack_mark();
            t.in_call = false;
            // Handlers that ran during the call are included in its count.
            const uint64_t n = executed_ - t.start;
            ++t.times.calls;
            t.times.cycles += n;
            t.times.longest = std::max(t.times.longest, n);
            const Time d = exact_now() - t.start_time;
            t.times.time += d;
            t.times.longest_time = std::max(t.times.longest_time, d);
        }
    }
}

void CortexM3::bus_error(const char* kind, uint32_t addr) {
    // The first fault is kept, as later ones in the slice may only follow from it.
    if (!fault_.empty()) return;
    fault_ = "firmware fault: bus fault (" + std::string(kind) + " " + hex(addr) + ") at " +
             hex(pc_) + where(pc_);
    budget_ = executed_;
}

// Unicorn's exception numbers (QEMU's EXCP_*): SVC becomes the SVCall
// exception; the others are faults.
void CortexM3::exception_raised(uint32_t intno) {
    uc_emu_stop(uc_);
    if (intno == 2) {
        // Only noted here; run_slice pends it after the slice, so SVCall goes through the NVIC
        // like other exceptions.
        pending_exception_ = kSvc;
        return;
    }
    if (!fault_.empty()) return;
    const std::string what = intno == 1   ? "usage fault (undefined instruction)"
                             : intno == 7 ? "debug event (BKPT with no debugger)"
                                          : "processor exception " + std::to_string(intno);
    fault_ = "firmware fault: " + what + " at " + hex(pc_) + where(pc_);
}

std::string CortexM3::where(uint32_t pc) const {
    if (pc >= kModuleAreaBase && pc - kModuleAreaBase < kModuleAreaSize) return " in the module area";
    if (pc >= kFlashBase && pc - kFlashBase < kFlashSize) return " in the firmware";
    return " outside the code";
}

bool CortexM3::in_it_block() const { return reg(UC_ARM_REG_XPSR) & kItMask; }

uint64_t CortexM3::slice_length() const {
    uint64_t n = kMaxSlice;
    // At least one instruction, so the run advances even when an event is already due.
    if (auto next = mcu_.sched.next_time()) n = std::min(n, std::max<uint64_t>(1, cycles_until(*next)));
    // run reads PRIMASK only between slices; short ones let a held-back interrupt in soon after
    // the firmware unmasks it.
    if (mcu_.nvic.primask() && mcu_.nvic.best_ready(true) >= 0) n = std::min(n, kMaskedSlice);
    return n;
}

void CortexM3::account() {
    // The time since the last call goes to the context active now, so this must run before the
    // NVIC enters or leaves a vector.
    use_.context[mcu_.nvic.active_vector()].busy += mcu_.now() - accounted_t_;
    accounted_t_ = mcu_.now();
}

void CortexM3::enter(int vec, uint32_t return_pc) {
    account();
    const uint32_t sp = reg(UC_ARM_REG_SP);
    // Example with alignment on: SP 0x20001004 gives frame 0x20000FE4, moved down to 0x20000FE0
    // with bit 9 set in the saved xPSR. On return, 0x20000FE0 + 32 + 4 restores 0x20001004.
    uint32_t frame = sp - 32, xpsr = reg(UC_ARM_REG_XPSR) & ~kXpsrAlign;
    if (stack_align && (frame & 4u)) {
        frame -= 4;
        xpsr |= kXpsrAlign;
    }
    for (int i = 0; i < 8; ++i) {
        const uint32_t v = i == 6 ? return_pc : i == 7 ? xpsr : reg(kFrameRegs[i]);
        set_word(frame + 4u * i, v);
    }
    set_reg(UC_ARM_REG_SP, frame);
    // The frame already holds the interrupted LR, so it can now be replaced by the address that
    // brings the handler back here.
    set_reg(UC_ARM_REG_LR, kTrampoline | 1u);
    set_reg(UC_ARM_REG_PC, word(mcu_.vtor + 4u * vec) & ~1u);
    if (vec == Nvic::kHardFault) mcu_.nvic.enter_hard_fault();
    else mcu_.nvic.enter(vec);
    // One entry per nested handler: its context's busy time at the start, which exception_return
    // subtracts.
    entry_busy_.push_back(use_.context[vec].busy);
    ++use_.context[vec].entries;
}

void CortexM3::exception_return() {
    account();
    const int vec = mcu_.nvic.active_vector();
    if (mcu_.in_hard_fault()) halt(1, mcu_.fault_reason() + " (the hard-fault handler returned)");
    CpuUse::Context& c = use_.context[vec];
    // Busy time accrues only to the active context, so handlers that preempted this one are not in
    // its longest run.
    c.longest = std::max(c.longest, c.busy - entry_busy_.back());
    entry_busy_.pop_back();
    mcu_.nvic.leave();
    // The handler may have changed PRIMASK, so it is read again before choosing what runs next.
    mcu_.nvic.set_primask(reg(UC_ARM_REG_PRIMASK) & 1u);
    if (const int next = mcu_.nvic.best_ready(); next >= 0) {  // tail-chaining: the frame stays
        set_reg(UC_ARM_REG_PC, word(mcu_.vtor + 4u * next) & ~1u);
        set_reg(UC_ARM_REG_LR, kTrampoline | 1u);
        mcu_.nvic.enter(next);
        entry_busy_.push_back(use_.context[next].busy);
        ++use_.context[next].entries;
        return;
    }
    const uint32_t frame = reg(UC_ARM_REG_SP);
    uint32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = word(frame + 4u * i);
    for (int i = 0; i < 8; ++i) set_reg(kFrameRegs[i], i == 7 ? v[i] & ~kXpsrAlign : v[i]);
    set_reg(UC_ARM_REG_SP, frame + 32 + ((v[7] & kXpsrAlign) ? 4 : 0));
}

void CortexM3::wait_for_interrupt() {
    if (mcu_.in_hard_fault()) halt(1, mcu_.fault_reason());
    // Charges the time up to the sleep to the running context; accounted_t_ is moved past the
    // sleep below, so that goes to asleep alone.
    account();
    const Time start = mcu_.now();
    mcu_.preempt();
    // The argument makes interrupts held back by PRIMASK count too, since they also end a WFI.
    // Events are run one at a time until one of them raises an interrupt.
    while (mcu_.nvic.best_ready(true) < 0) {
        const auto next = mcu_.sched.next_time();
        if (!next) halt(1, "firmware fault: waiting for an interrupt that nothing will raise");
        mcu_.run_until(*next);
    }
    use_.asleep += mcu_.now() - start;
    accounted_t_ = mcu_.now();
    // Time passed without instructions, so the count restarts from the wake-up.
    anchor_t_ = mcu_.now();
    anchor_n_ = executed_;
}

void CortexM3::hard_fault(const std::string& why) {
    // A second fault inside the handler ends the run. The text after the first ": " is appended,
    // which relies on fault messages starting with "firmware fault: ".
    if (mcu_.in_hard_fault())
        halt(1, mcu_.fault_reason() + "; then in the hard-fault handler: " + why.substr(why.find(':') + 2));
    mcu_.record_fault(why);
    enter(Nvic::kHardFault, reg(UC_ARM_REG_PC));
}

void CortexM3::run_slice(uint64_t n) {
    budget_ = executed_ + n;
    stopped_ = false;
    // The low bit selects Thumb state; PC reads back without it.
    const uc_err err = uc_emu_start(uc_, reg(UC_ARM_REG_PC) | 1u, kTrampoline, 0, 0);
    // Unicorn's frames are gone here, so the stored end can be thrown.
    if (end_) throw *end_;
    sync();
    if (err != UC_ERR_OK && fault_.empty()) fault_ = std::string("firmware fault: ") + uc_strerror(err) + " at " + hex(pc_) + where(pc_);
    // A fault goes first: the slice did not end normally, so the checks below for a handler's
    // return or a WFI do not apply.
    if (!fault_.empty()) {
        // A refused access leaves PC on the instruction that made it.
        if (err != UC_ERR_OK) set_reg(UC_ARM_REG_PC, pc_);
        const std::string why = std::move(fault_);
        fault_.clear();
        return hard_fault(why);
    }
    if (pending_exception_ >= 0) {
        mcu_.nvic.pend(pending_exception_);
        pending_exception_ = -1;
    }
    const uint32_t pc = reg(UC_ARM_REG_PC);
    if (pc == kTrampoline) return exception_return();
    uint16_t before = 0;
    // A WFI ends the slice with PC just past it, so the halfword before PC tells it apart. The
    // pointer is checked because PC may be at the edge of memory.
    if (!stopped_ && memory(pc - 2, 2)) std::memcpy(&before, memory(pc - 2, 2), 2);
    if (!stopped_ && before == kWfi) wait_for_interrupt();
}

void CortexM3::run() {
    const uint32_t sp = word(kFirmwareEntry), pc = word(kFirmwareEntry + 4);
    // Stack measurement needs a floor in RAM below the initial stack pointer; otherwise a floor of
    // 0 turns it off.
    if (stack_floor_ >= kRamBase && stack_floor_ < sp && memory(sp - 4, 4)) {
        paint_stack(sp);
        stack_low_ = sp;
    } else {
        stack_floor_ = 0;
    }
    set_reg(UC_ARM_REG_SP, sp);
    set_reg(UC_ARM_REG_PC, pc & ~1u);
    anchor_t_ = mcu_.now();
    // The loop has no exit of its own; the run ends through a thrown Halt.
    for (;;) {
        mcu_.nvic.set_primask(reg(UC_ARM_REG_PRIMASK) & 1u);
        // No exception is entered inside an IT block; the core is stepped one instruction at a
        // time until the block is over.
        if (const int vec = mcu_.nvic.best_ready(); vec >= 0 && !in_it_block()) {
            enter(vec, reg(UC_ARM_REG_PC));
            continue;
        }
        run_slice(in_it_block() ? 1 : slice_length());
    }
}

}  // namespace sim::arm
