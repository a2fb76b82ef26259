// Translations (listed only in this build).
#pragma once
#include "common.h"

void CONFIG_ReadLang(u8 idx);
// Translation on (1) or off (0); writers switch it off around a file.
void CONFIG_EnableLanguage(int state);
