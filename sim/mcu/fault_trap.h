// Processor faults on the host. A fault in firmware or module code arrives as
// a signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE); the trap turns it into what the
// part would do: it abandons the code that faulted and enters the firmware's
// hard-fault handler, with the registers stacked where its stack pointer
// finds them. When the handler has done and waits for the watchdog's reset,
// the run ends (status 1) naming the signal, the code address and whether
// that lies in the module area or the firmware.
#pragma once
#include <cstdint>
#include <functional>

namespace sim {

// Runs `thread_mode` (the firmware from its entry) with faults trapped. A
// fault outside it, or one in the hard-fault handler itself, is not taken
// again: the second ends the run at once.
void run_trapping_faults(const std::function<void()>& thread_mode);

// The exception frame of the last fault (R0..R3, R12, LR, PC, xPSR), at an
// address that fits the part's 32-bit stack pointer; zeros before any fault.
uint32_t fault_frame_address();

}  // namespace sim
