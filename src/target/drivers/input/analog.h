// Analogue inputs: the ADC scan, its filter and the battery voltage; the
// normalised readings of every input by source index 1..25.
#pragma once
#include "common.h"

void CHAN_Init(void);
void ADC_Filter(void);
u16 PWR_ReadVoltage(void);
s32 CHAN_ReadInput(int channel);
s32 CHAN_ReadRawInput(int channel);
