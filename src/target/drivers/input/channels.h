// The transmitter inputs by source index 1..25: the analogue axes and the
// switch positions.
#pragma once
#include "common.h"

void CHAN_Init(void);
// Raw ADC reading for the axes, 0 or non-zero for switch positions.
s32 CHAN_ReadRawInput(int channel);
// -10000..10000 for the axes, exactly +-10000 for switch positions.
s32 CHAN_ReadInput(int channel);
