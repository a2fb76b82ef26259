// hardware.ini: extra switches, radio-module pins, amplifiers, module
// options and a fixed transmitter id, read into Transmitter.
#pragma once
#include "common.h"

enum : u8 { EXTRA_HARDWARE_FORCE_MODULES = 0x02 };

void CONFIG_LoadHardware(void);
