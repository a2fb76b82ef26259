// The built-in switches on GPIO pins, read as switch positions 6..19.
#pragma once
#include "common.h"

void SWITCH_Init(void);
// 1 when position `channel` is the active one; add-on positions are
// answered by the add-on switch driver.
s32 SWITCH_ReadRawInput(int channel);
