// Input sources: numbering, names and change detection.
#pragma once
#include "common.h"

// Transmitter inputs: the analogue axes, then each switch as a run of
// consecutive positions.
enum : u8 {
    INP_NONE = 0,
    INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER, INP_AUX2,
    INP_HOLD0, INP_HOLD1,
    INP_TRN0, INP_TRN1,
    INP_FMOD0, INP_FMOD1, INP_FMOD2,
    INP_MIX0, INP_MIX1, INP_MIX2,
    INP_GEAR0, INP_GEAR1,
    INP_AIL_DR0, INP_AIL_DR1,
    INP_SWA0, INP_SWA1, INP_SWA2,
    INP_SWB0, INP_SWB1, INP_SWB2,
    INP_LAST,
};

void INPUT_CheckChanges(void);
