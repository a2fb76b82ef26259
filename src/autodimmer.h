// Dims the backlight after a period without key presses.
#pragma once
#include "common.h"

enum AutoDimmerState : u8 {
    AUTODIMMER_STOP = 0,
    AUTODIMMER_START = 1,
};

void AUTODIMMER_Init(void);
void AUTODIMMER_Check(void);
void AUTODIMMER_Update(void);
