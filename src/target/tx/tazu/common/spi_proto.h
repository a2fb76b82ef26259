// The radio module bus (SPI2) and its chip selects.
#pragma once
#include "common.h"

void SPI_ProtoInit(void);
// Points the module switch at a radio; 0 when no switch answers.
int PROTOCOL_SetSwitch(int module);
