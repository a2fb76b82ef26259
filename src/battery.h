// Battery supervision: a repeating low-battery warning and a critical level
// that saves everything and write-protects the flash.
#pragma once
#include "common.h"

enum BatteryState : u8 {
    BATTERY_CRITICAL = 1u << 0,
    BATTERY_WARNING = 1u << 1,
};

void BATTERY_Init(void);
u8 BATTERY_Check(void);
