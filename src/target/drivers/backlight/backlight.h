// Display backlight on PB1 (TIM3 channel 4 PWM at 100 kHz).
#pragma once
#include "common.h"

void BACKLIGHT_Init(void);
void BACKLIGHT_Brightness(u8 brightness);
