// Faults of firmware code on the host: the hard-fault handler is entered with
// the registers stacked where its stack pointer points, whatever ran at the
// time, and its wait for the reset ends the run naming the fault and the area.
#include <cstdio>
#include <functional>
#include <string>

#include "cm3/cortex.h"
#include "cm3/frame_entry.h"
#include "sim/mcu/fault_trap.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {

using qvtest::PoweredBoard;

// Operands the compiler cannot see, so each fault happens at run time.
uintptr_t opaque(uintptr_t v) {
    asm("" : "+r"(v));
    return v;
}
void store_to_nowhere() { *reinterpret_cast<volatile u32*>(opaque(16)) = 0; }
// The part's own fault, not the sanitizer's report, is what is tested.
__attribute__((no_sanitize("integer-divide-by-zero"))) void divide_by_zero() {
    volatile int q = static_cast<int>(opaque(7)) / static_cast<int>(opaque(0));
    (void)q;
}
u16 faulting_timer_callback() {
    store_to_nowhere();
    return 0;
}
void fault_in_the_protocol_timer() {
    CLOCK_StartTimer(100, faulting_timer_callback);
    for (;;) cm_wait_for_interrupt();
}

sim::Halt run_firmware(const std::function<void()>& body) {
    try {
        sim::run_trapping_faults(body);
    } catch (const sim::Halt& h) {
        return h;
    }
    return {0, "no fault"};
}

class FaultTrap : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
    }
};

TEST_F(FaultTrap, FaultEntersTheHardFaultHandlerAndEndsTheRunNamingIt) {
    struct Row {
        const char* name;
        void (*body)();
        const char* fault;
        u32 interrupted;  // the exception number in the stacked xPSR
    } rows[] = {
        {"store to an unmapped address", store_to_nowhere, "SIGSEGV (invalid memory access at 0x00000010)", 0},
        {"integer division by zero", divide_by_zero, "SIGFPE (integer division by zero)", 0},
        {"in the protocol timer's interrupt", fault_in_the_protocol_timer, "SIGSEGV (invalid memory access at 0x00000010)",
         qvtest::kVecTim4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        const sim::Halt end = run_firmware(r.body);
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(dispatches(3), 1u) << "the hard fault, once";
        const u32* frame = cm_host_exception_frame();
        EXPECT_EQ(frame + 8, cm_stack_top()) << "the backtrace scans from the frame to the stack's top";
        char pc[16];
        std::snprintf(pc, sizeof pc, "%08x", frame[6]);
        EXPECT_EQ(end.why, "firmware fault: " + std::string(r.fault) + " at 0x" + pc + " in the firmware; a crash record was written");
        EXPECT_EQ(frame[7], (1u << 24) | r.interrupted);
    }
}

// The part locks up when its fault handler faults; only a reset ends that.
TEST_F(FaultTrap, FaultInTheHardFaultHandlerEndsTheRunAtOnce) {
    static sim::Handler table[sim::Nvic::kVectors] = {};
    table[sim::Nvic::kHardFault] = [] {
        divide_by_zero();
        ADD_FAILURE() << "the handler went on";
    };
    mcu().nvic.install(table);
    const sim::Halt end = run_firmware(store_to_nowhere);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.why.rfind("firmware fault: SIGSEGV (invalid memory access at 0x00000010) at 0x", 0), 0u) << end.why;
    EXPECT_NE(end.why.find(" in the firmware; then in the hard-fault handler: SIGFPE (integer division by zero) at 0x"),
              std::string::npos)
        << end.why;
    EXPECT_EQ(dispatches(3), 1u);
}

TEST_F(FaultTrap, FirmwareThatDoesNotFaultRunsAsBefore) {
    const sim::Halt end = run_firmware([] { sim::halt(0, "power released"); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(dispatches(3), 0u);
}

}  // namespace
