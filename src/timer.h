// The model timers: stopwatches, countdowns and permanent timers.
#pragma once
#include "common.h"

void TIMER_Init(void);
void TIMER_Reset(unsigned timer);
s32 TIMER_GetValue(unsigned timer);
void TIMER_StartStop(unsigned timer);
// Every 100 ms from the main loop: runs the timers, sounds their alarms and
// the inactivity alarm.
void TIMER_Update(void);
void TIMER_Power(void);
// Milliseconds as "MM:SS" or "HH:MM:SS", "-" before negative times.
void TIMER_SetString(char* str, s32 time);
// "Timer1".."Timer4", written into str.
const char* TIMER_Name(char* str, unsigned timer);
// The name of a TimerType; empty for unknown types.
const char* TIMER_TypeName(unsigned type);
