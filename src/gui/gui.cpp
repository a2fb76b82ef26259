// The GUI toolkit's entry points. Until the toolkit lands there is nothing
// to draw and no widget takes input.
#include "gui/gui.h"

void GUI_HandleButtons(u8) {}
void GUI_HandleInput(int, int) {}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}
