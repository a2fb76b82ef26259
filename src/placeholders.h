// Stand-ins for the subsystems that are not built yet. Each later subsystem
// deletes the entries it replaces; nothing here may outlive its subsystem.
// The record lets tests see what the stand-ins were asked to do.
#pragma once
#include "common.h"

struct PlaceholderLog {
    u16 battery_mv;      // what PWR_ReadVoltage answers
    u32 model_saves;     // CONFIG_SaveModelIfNeeded calls
    u32 page_tests;      // PAGE_Test calls
    u32 low_batt_dialogs;
    u32 music_played[32];
    u32 protocol_init_modules;
};

extern PlaceholderLog placeholder_log;
