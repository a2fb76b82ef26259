// The pulse output on the module port: TIM1 channel 2 on PA9, its period
// rewritten by DMA at every slot boundary.
#pragma once
#include "common.h"

void PWM_Initialize(void);
void PWM_Stop(void);
void PPM_Enable(unsigned active_time, volatile u16* pulses, u8 num_pulses, u8 polarity);
