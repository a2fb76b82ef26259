// The frame cycle of the serial protocols: one timer callback asks for a
// mixer pass, the next builds the frame from its result and sends it. While
// the mixer is late the lead time grows; the two waits always add up to the
// frame period. A frame due while the previous one is on the wire is dropped.
#pragma once
#include "common.h"

struct SerialCycle {
    u8 state;           // ST_DATA0: request the mixer; ST_DATA1: send
    u16 mixer_runtime;  // lead time, us
};

void SERIAL_CycleStart(SerialCycle* cycle);
// One timer callback; returns the wait until the next.
u16 SERIAL_CycleStep(SerialCycle* cycle, u16 period_us, void (*send_frame)(void));
