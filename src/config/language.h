// Translations (listed only in this build).
#pragma once
#include "common.h"

void CONFIG_ReadLang(u8 idx);
