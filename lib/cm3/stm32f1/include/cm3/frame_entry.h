// Exception entries that hand their handler the frame the processor stacked
// (R0..R3, R12, LR, PC, xPSR): a naked stub reads the main stack pointer
// before anything is pushed, then branches to handler(frame, arg). `handler`
// has C linkage; `arg` is a literal 0..255.
#pragma once

#define CM3_FRAME_ENTRY(entry, handler, arg)                                          \
    extern "C" __attribute__((naked, used)) void entry(void) {                        \
        __asm__ volatile("mrs r0, msp\n\tmovs r1, #" #arg "\n\tb " #handler);         \
    }
