// The page framework: what the main loop and the core call of the pages.
#pragma once
#include "common.h"

void PAGE_Init(void);
void PAGE_Event(void);
void PAGE_Test(void);
void PAGE_ShowLowBattDialog(void);
