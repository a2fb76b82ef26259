// The telemetry store and its alarms.
#pragma once
#include "common.h"

enum : u8 { TELEM_CRSF = 0, TELEM_FRSKY = 1, TELEM_TAZU = 2, TELEM_DSM = 3 };

struct Telemetry_t {
    u8 store[184];
};
extern Telemetry_t Telemetry;

void TELEMETRY_Alarm(void);
void TELEMETRY_SetType(int type);
