// Input sources: numbering, names and change detection.
#pragma once
#include "common.h"

// Input numbers of the sticks and the gear switch (source numbers 1..25).
enum : u8 {
    INP_NONE = 0,
    INP_AILERON = 1,
    INP_ELEVATOR = 2,
    INP_THROTTLE = 3,
    INP_RUDDER = 4,
    INP_GEAR1 = 17,
};

void INPUT_CheckChanges(void);
