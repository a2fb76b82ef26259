// Power latch and switch, clock set-up and the idle wait.
#pragma once
#include "common.h"

void PWR_Init(void);
int PWR_CheckPowerSwitch(void);
[[noreturn]] void PWR_Shutdown(void);
void PWR_Sleep(void);
void LED_Init(void);
void LED_Status(u8 on);
