// The mixer engine: inputs, mixer lines and limits into the output channels.
#pragma once
#include "common.h"

struct Limit;
struct Mixer;

void MIXER_Init(void);
void MIXER_CalcChannels(void);
s32 MIXER_SourceAsBoolean(u8 src);
void MIXER_SetDefaultLimit(struct Limit* limit);
int MIXER_SetMixers(struct Mixer* mixers, int count);
void MIXER_RegisterTrimButtons(void);
