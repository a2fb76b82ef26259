// The standard (helicopter) mixer mode.
#pragma once
#include "common.h"

void STDMIXER_Preset(void);
void STDMIXER_SetChannelOrderByProtocol(void);
