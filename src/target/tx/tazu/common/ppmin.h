// PPM input from a trainer on PA9.
#pragma once
#include "common.h"

void PPMin_TIM_Init(void);
void PPMin_Start(void);
void PPMin_Stop(void);
