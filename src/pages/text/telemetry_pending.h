// The timer and telemetry calls of the main page that the timers and
// telemetry change brings; until it lands, weak stand-ins (telemetry_pending.cpp)
// answer for them and its definitions replace them. Remove both files then.
#pragma once
#include "common.h"

void TIMER_StartStop(unsigned timer);
void TIMER_SetString(char* str, s32 time);
u32 TELEMETRY_IsUpdated(int val);
s32 TELEMETRY_GetValue(int idx);
int TELEMETRY_HasAlarm(int src);
const char* TELEMETRY_GetValueStr(char* str, int idx);
