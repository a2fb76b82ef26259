// The 4x4 button matrix: columns PB5..PB8, rows PC6..PC9.
#pragma once
#include "common.h"

void Initialize_ButtonMatrix(void);
// Bit n - 1 for each pressed button n (1..14).
u32 ScanButtons(void);
