// Stand-ins for the subsystems that are not built yet. Each later subsystem
// deletes the entries it replaces; nothing here may outlive its subsystem.
// The record lets tests see what the stand-ins were asked to do.
#pragma once
#include "common.h"

struct PlaceholderLog {
    u32 model_saves;     // CONFIG_SaveModelIfNeeded calls
    u32 page_tests;      // PAGE_Test calls
    u32 low_batt_dialogs;
    u32 music_played[32];
    u32 protocol_init_modules;
    int gui_input_source;          // last GUI_HandleInput source
    u32 gui_inputs;                // GUI_HandleInput calls
    unsigned sound_frequency;      // last SOUND_SetFrequency
    unsigned sound_volume;
    u32 beeps;                     // SOUND_StartWithoutVibrating calls
};

extern PlaceholderLog placeholder_log;
