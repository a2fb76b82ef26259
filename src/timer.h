// The model timers: stopwatches, countdowns and permanent timers.
#pragma once
#include "common.h"

void TIMER_Init(void);
void TIMER_Reset(unsigned timer);
s32 TIMER_GetValue(unsigned timer);
void TIMER_Update(void);
// "Timer1".."Timer4", written into str.
const char* TIMER_Name(char* str, unsigned timer);
// The name of a TimerType; empty for unknown types.
const char* TIMER_TypeName(unsigned type);
