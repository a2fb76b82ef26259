// Debounced button events for the registered handlers.
#pragma once
#include "common.h"

enum : u8 {
    BUT_NONE = 0,
    BUT_TRIM_LV_NEG = 1, BUT_TRIM_LV_POS, BUT_TRIM_RV_NEG, BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG, BUT_TRIM_LH_POS, BUT_TRIM_RH_NEG, BUT_TRIM_RH_POS,
    BUT_LEFT, BUT_RIGHT, BUT_DOWN, BUT_UP, BUT_ENTER, BUT_EXIT,
    BUT_LAST = 15,
};

void BUTTON_Handler(void);
