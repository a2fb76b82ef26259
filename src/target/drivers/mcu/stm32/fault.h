// Crash record on a hard fault or a stuck main loop.
#pragma once
#include "common.h"

enum FaultType : int { FAULT_HARD = 0, FAULT_WATCHDOG = 1 };

// The flash sector of errors.txt's data, found at mount time; 0: none.
extern u32 debug_addr;

// Writes the record for the exception frame at sp and never returns. C
// linkage: the exception entry stubs branch to it.
extern "C" [[noreturn]] void fault_handler_c(u32* sp, int type);
// Lets the crash log find its file once the volume is mounted.
void init_err_handler(void);
