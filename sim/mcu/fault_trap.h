// Processor faults on the host. A fault in firmware or module code arrives as
// a signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE); the trap turns it into what the
// part would do: it abandons the code that faulted and enters the firmware's
// hard-fault handler, with the registers stacked at the top of the simulated
// fault stack (Mcu::fault), where its entry finds them. When the handler has
// written its record and waits for the watchdog's reset, the run ends (status
// 1) naming the signal, the code address and whether that lies in the module
// area or the firmware.
#pragma once
#include <cstdint>
#include <functional>

namespace sim {

// Runs `thread_mode` (the firmware from its entry) with faults trapped. A
// fault outside it, or one in the hard-fault handler itself, is not taken
// again: the second ends the run at once.
void run_trapping_faults(const std::function<void()>& thread_mode);

}  // namespace sim
