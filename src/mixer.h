// The mixer engine: inputs, mixer lines and limits into the output channels.
#pragma once
#include "common.h"

void MIXER_Init(void);
void MIXER_CalcChannels(void);
s32 MIXER_SourceAsBoolean(u8 src);
