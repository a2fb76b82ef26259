// Independent watchdog (40 kHz LSI).
#pragma once
#include "cm3/common.h"

void iwdg_set_period_ms(uint32_t period);
void iwdg_start(void);
void iwdg_reset(void);
