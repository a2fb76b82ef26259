// The mixer engine: inputs, mixer lines and limits into the output channels.
#pragma once
#include "common.h"
#include "config/model.h"

// The final output channels, +-10000 for +-100 %: what the protocols send.
extern volatile s32 Channels[NUM_OUT_CHANNELS];

void MIXER_Init(void);
void MIXER_CalcChannels(void);
s32 MIXER_SourceAsBoolean(u8 src);
