// The GUI toolkit: what the main loop calls of it.
#pragma once
#include "common.h"

void GUI_HandleButtons(u8 enable);
void GUI_DrawScreen(void);
void GUI_RefreshScreen(void);
