// PPM input from a trainer on PA9: rising edges timed by TIM1 at 2 MHz, the
// frame structure found from the gaps, up to 8 channels decoded.
#pragma once
#include "common.h"
#include "config/model.h"

extern volatile u8 ppmSync;
extern volatile s32 ppmChannels[MAX_PPM_IN_CHANNELS];
extern volatile u8 ppmin_num_channels;

void PPMin_TIM_Init(void);
void PPMin_Init(void);
void PPMin_Start(void);
void PPMin_Stop(void);
// Forgets the frame counts of an earlier run (the edge handler's state).
void PPMin_ResetDecoder(void);
