// The protocol manager.
#pragma once
#include "common.h"

void PROTOCOL_Init(u8 force);
void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
