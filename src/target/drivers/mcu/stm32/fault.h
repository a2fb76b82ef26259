// Crash record on a hard fault or a stuck main loop.
#pragma once
#include "common.h"

enum FaultType : int { FAULT_HARD = 0, FAULT_WATCHDOG = 1 };

[[noreturn]] void fault_handler_c(u32* sp, int type);
// Lets the crash log find its file once the volume is mounted.
void init_err_handler(void);
