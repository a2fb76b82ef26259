// The mixer engine: inputs, mixer lines and limits into the output channels.
#pragma once
#include "common.h"

constexpr int NUM_CHANNELS = 16;

// Which limit steps MIXER_GetChannel applies.
enum LimitMask : u8 {
    APPLY_REVERSE = 1,
    APPLY_LIMITS = 2,
    APPLY_SAFETY = 4,
    APPLY_SUBTRIM = 8,
    APPLY_SCALAR = 16,
    APPLY_SPEED = 128,
    APPLY_ALL = 255,
};

// The mixer's output, +-10000 for +-100 %; protocol images read it directly.
extern volatile s32 Channels[NUM_CHANNELS];

void MIXER_Init(void);
s32 MIXER_GetChannel(unsigned channel, enum LimitMask flags);
s32* MIXER_GetInputs(void);
unsigned MIXER_MapChannel(unsigned channel);
void MIXER_CalcChannels(void);
s32 MIXER_SourceAsBoolean(u8 src);
