// The radio module bus (SPI2) and its chip selects.
#pragma once
#include "common.h"

void SPI_ProtoInit(void);

struct mcu_pin;
// The module pin table before hardware.ini is read.
void MCU_InitModules(void);
// Reads a pin name ("B12", "S1f", "None"); 1 when accepted.
int MCU_SetPin(mcu_pin* port, const char* name);
// Points the module switch at a radio; 0 when no switch answers.
int PROTOCOL_SetSwitch(int module);
