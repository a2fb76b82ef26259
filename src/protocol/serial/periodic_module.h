// What the SBUS and SUMD images share: the frame-period option, the start of
// the port and the frame cycle, and the answers to the manager's commands.
#pragma once
#include "common.h"
#include "protocol/interface.h"
#include "protocol/serial/frame_cycle.h"

struct PeriodicSerial {
    void (*line_setup)(void);  // rate and format, after UART_Initialize
    u16 (*timer_cb)(void);
    SerialCycle* cycle;
    u8 default_period_ms;
};

// The period in use: the option in milliseconds, the default while it is 0.
u16 SERIAL_PeriodUs(const PeriodicSerial* module);
uintptr_t SERIAL_PeriodicCmds(const PeriodicSerial* module, ProtoCmds cmd);
