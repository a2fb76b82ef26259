// Analogue inputs: the ADC scan, its filter and the battery voltage.
#pragma once
#include "common.h"

void CHAN_Init(void);
void ADC_Filter(void);
s32 CHAN_ReadInput(int channel);
u16 PWR_ReadVoltage(void);
