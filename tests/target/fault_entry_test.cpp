// The exception entry stub on the Cortex-M3: the handler must see the frame
// the processor stacked, not one moved by a prologue's pushes. A fault is
// taken with known values in R0..R3 and R12; the handler checks them, steps
// the stacked PC past the faulting instruction and returns.
#include <gtest/gtest.h>

#include "cm3/frame_entry.h"
#include "common.h"

namespace {
u32 seen[8];
int seen_type = -1;
}  // namespace

extern "C" {
void capture_fault(u32* frame, int type) {
    for (int i = 0; i < 8; ++i) seen[i] = frame[i];
    seen_type = type;
    frame[6] += 2;  // past the 16-bit udf
}
extern const u16 fault_insn[];

// Loads the registers, then faults; the handler's return resumes after the udf.
__attribute__((naked, noinline)) void fault_with_known_registers(void) {
    __asm__ volatile(
        "push {r4, lr}\n\t"
        "ldr r0, =0x10101010\n\t"
        "ldr r1, =0x11111111\n\t"
        "ldr r2, =0x12121212\n\t"
        "ldr r3, =0x13131313\n\t"
        "ldr r12, =0x1c1c1c1c\n\t"
        ".global fault_insn\n"
        "fault_insn: udf #0\n\t"
        "pop {r4, pc}\n\t"
        ".ltorg");
}
}

CM3_FRAME_ENTRY(isr_hard_fault, capture_fault, 0)

TEST(FaultEntry, HandlerSeesTheStackedFrame) {
    fault_with_known_registers();
    EXPECT_EQ(seen_type, 0);
    EXPECT_EQ(seen[0], 0x10101010u);
    EXPECT_EQ(seen[1], 0x11111111u);
    EXPECT_EQ(seen[2], 0x12121212u);
    EXPECT_EQ(seen[3], 0x13131313u);
    EXPECT_EQ(seen[4], 0x1c1c1c1cu);
    EXPECT_EQ(seen[6], reinterpret_cast<uintptr_t>(fault_insn) & ~1u) << "stacked PC";
    EXPECT_TRUE(seen[7] & (1u << 24)) << "stacked xPSR has the Thumb bit";
}
