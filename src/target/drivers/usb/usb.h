// The USB mass-storage device.
#pragma once
#include "common.h"

void MSC_Enable(void);
