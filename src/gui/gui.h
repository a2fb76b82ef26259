// The GUI toolkit: what the main loop calls of it.
#pragma once
#include "common.h"

void GUI_HandleButtons(u8 enable);
void GUI_DrawScreen(void);
void GUI_RefreshScreen(void);
void GUI_HandleInput(int source, int value);
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep, u8* changed);
