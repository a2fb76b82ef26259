// The 4x4 button matrix.
#pragma once
#include "common.h"

void Initialize_ButtonMatrix(void);
u32 ScanButtons(void);
