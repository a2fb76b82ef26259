// Analogue inputs: the ADC scan, its filter and the battery voltage.
#pragma once
#include "common.h"

void CHAN_Init(void);
void ADC_Filter(void);
u16 PWR_ReadVoltage(void);
void CHAN_SetSwitchCfg(const char* str);
