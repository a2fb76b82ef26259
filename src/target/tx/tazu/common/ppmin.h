// PPM input from a trainer on PA9.
#pragma once
#include "common.h"

void PPMin_TIM_Init(void);

// Trainer channels (+-10000) and whether a valid frame stream is coming in.
extern volatile s32 ppmChannels[8];
extern volatile u8 ppmSync;
