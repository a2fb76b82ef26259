// The vibration motor on PD2 (high = on), run only when the transmitter
// settings enable it.
#pragma once
#include "common.h"

void VIBRATINGMOTOR_Init(void);
void VIBRATINGMOTOR_Start(void);
void VIBRATINGMOTOR_Stop(void);
