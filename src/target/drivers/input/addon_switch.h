// The optional add-on switches (SW A, SW B), read back through the button
// matrix columns.
#pragma once
#include "common.h"

// Sources 20..25: absent until the hardware configuration enables them.
constexpr u32 ADDON_SOURCES = 0x3fu << 20;

extern u32 global_extra_switches;

// Applies the hardware configuration's "extra-switches" value.
void CHAN_SetSwitchCfg(const char* str);
// Given the raw matrix bits of a scan: refreshes the add-on state while no
// button is pressed, and returns the bits of the 14 buttons.
u32 ADDON_Handle_ExtraSwitches(u32 buttons);
s32 ADDON_ReadRawInput(int channel);
