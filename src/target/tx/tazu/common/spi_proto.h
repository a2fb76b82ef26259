// The radio module bus (SPI2), its chip selects and the module switch.
#pragma once
#include "common.h"

// Chip select and enable lines of a switched module, as switch output masks.
enum PinConfigState { CSN_PIN = 0, ENABLED_PIN = 1, DISABLED_PIN = 2, RESET_PIN = 3 };

void SPI_ProtoInit(void);
void PROTO_CS_LO(int module);
void PROTO_CS_HI(int module);
// The switch output mask for `module`'s line `state`; 0 for a slot on a
// processor pin.
int SPI_ProtoGetPinConfig(int module, int state);
// Sends the switch its two bytes; the second answer when it answered 0xA5.
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low);

struct mcu_pin;
// A slot whose select is a processor pin. The switch-line marker is no port
// address: a slot set to "S..." where a pin belongs is treated as unwired.
bool SPI_ProtoOnPin(const mcu_pin& p);
// The module pin table before hardware.ini is read.
void MCU_InitModules(void);
// Reads a pin name ("B12", "S1f", "None"); 1 when accepted.
int MCU_SetPin(mcu_pin* port, const char* name);
// Points the module switch at a radio; 0 when no switch answers.
int PROTOCOL_SetSwitch(int module);
