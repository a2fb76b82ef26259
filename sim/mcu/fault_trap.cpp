#include "sim/mcu/fault_trap.h"

#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdio>
#include <string>

#include "sim/mcu/mcu.h"
#include "sim/mcu/module_area.h"

// The executable's code, as the linker marks it (firmware and simulator).
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace sim {
namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr uint32_t kThumbBit = 1u << 24;

// What the signal handler saw, read once it has jumped back.
struct Seen {
    int signo, code;
    uintptr_t data;     // the address the access went to (SIGSEGV, SIGBUS)
    uintptr_t pc;
    uintptr_t regs[6];  // as the part stacks R0..R3, R12 and LR
};
Seen g_seen;
sigjmp_buf* g_resume = nullptr;
alignas(16) unsigned char g_signal_stack[64 * 1024];

// The nearest counterparts of the part's stacked registers: the argument
// registers for R0..R3, R12 for R12; x86-64 keeps no link register.
void read_registers(const ucontext_t* uc, Seen& s) {
#if !defined(__x86_64__)
#error "the fault trap reads x86-64 registers"
#endif
    const greg_t* g = uc->uc_mcontext.gregs;
    s.pc = static_cast<uintptr_t>(g[REG_RIP]);
    const greg_t r[] = {g[REG_RDI], g[REG_RSI], g[REG_RDX], g[REG_RCX], g[REG_R12], 0};
    for (int i = 0; i < 6; ++i) s.regs[i] = static_cast<uintptr_t>(r[i]);
}

// Installed only while a trap is set, so there is always somewhere to go.
void on_fault(int signo, siginfo_t* info, void* context) {
    g_seen = Seen{signo, info->si_code, reinterpret_cast<uintptr_t>(info->si_addr), 0, {}};
    read_registers(static_cast<const ucontext_t*>(context), g_seen);
    siglongjmp(*g_resume, 1);
}

// The handlers, on a stack of their own (a stack overflow faults too), for
// as long as the firmware runs.
class Installed {
  public:
    explicit Installed(sigjmp_buf* resume) : outer_(g_resume) {
        const stack_t stack{g_signal_stack, 0, sizeof g_signal_stack};
        sigaltstack(&stack, &old_stack_);
        struct sigaction sa {};
        sa.sa_sigaction = on_fault;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &old_[i]);
        g_resume = resume;
    }
    ~Installed() {
        g_resume = outer_;
        for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &old_[i], nullptr);
        sigaltstack(&old_stack_, nullptr);
    }
    Installed(const Installed&) = delete;

  private:
    sigjmp_buf* outer_;
    stack_t old_stack_{};
    struct sigaction old_[kSignalCount] {};
};

std::string what_happened(const Seen& s) {
    char buf[64];
    switch (s.signo) {
    case SIGSEGV:
        std::snprintf(buf, sizeof buf, "SIGSEGV (invalid memory access at 0x%08lx)", static_cast<unsigned long>(s.data));
        return buf;
    case SIGBUS:
        std::snprintf(buf, sizeof buf, "SIGBUS (bus error at 0x%08lx)", static_cast<unsigned long>(s.data));
        return buf;
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return s.code == FPE_INTDIV ? "SIGFPE (integer division by zero)" : "SIGFPE (arithmetic fault)";
    default: return "signal " + std::to_string(s.signo);
    }
}

const char* where(uintptr_t pc) {
    if (pc >= kModuleArea && pc < kModuleArea + kModuleAreaSize) return "in the module area";
    if (pc >= reinterpret_cast<uintptr_t>(__executable_start) && pc < reinterpret_cast<uintptr_t>(etext))
        return "in the firmware";
    return "outside the firmware and the module area";
}

std::string describe(const Seen& s) {
    char pc[32];
    std::snprintf(pc, sizeof pc, " at 0x%08lx ", static_cast<unsigned long>(s.pc));
    return "firmware fault: " + what_happened(s) + pc + where(s.pc);
}

// The exception frame as the part stacks it, the 32-bit halves of host
// values, at the top of the simulated fault stack: the handler's backtrace
// scans from there to the stack's top.
void stack_frame(FaultState& fault, const Seen& s, int interrupted_vector) {
    uint32_t frame[8];
    for (int i = 0; i < 6; ++i) frame[i] = static_cast<uint32_t>(s.regs[i]);
    frame[6] = static_cast<uint32_t>(s.pc);
    frame[7] = kThumbBit | static_cast<uint32_t>(interrupted_vector);
    fault.place(frame, 8);
}

[[noreturn]] void take_fault() {
    Mcu& m = mcu();
    std::string why = describe(g_seen);
    // The part locks up; only a reset ends that.
    if (m.in_hard_fault()) halt(1, m.fault_reason() + "; then in the hard-fault handler: " + why.substr(why.find(':') + 2));
    stack_frame(m.fault, g_seen, m.nvic.active_vector());
    // Moved, not copied: a fault in the handler leaves this frame for good.
    m.enter_hard_fault(std::move(why));
}
}  // namespace

void run_trapping_faults(const std::function<void()>& thread_mode) {
    sigjmp_buf resume;
    const Installed trap(&resume);
    if (sigsetjmp(resume, 1) == 0) {
        thread_mode();
        return;
    }
    take_fault();
}

}  // namespace sim
