// The page framework: what the main loop and the core call of the pages.
#pragma once
#include "common.h"

void PAGE_Init(void);
void PAGE_Event(void);
void PAGE_Test(void);
void PAGE_ShowLowBattDialog(void);
void PAGE_ShowWarning(const char* title, const char* str);
void PAGE_ShowSafetyDialog(void);
void PAGE_ShowBindingDialog(u8 update);
void PAGE_CloseBindingDialog(void);
void PAGE_ShowModuleDialog(const char** missing);
int PAGE_DialogVisible(void);
