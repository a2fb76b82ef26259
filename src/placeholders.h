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
    int gui_input_source;          // last GUI_HandleInput source
    u32 gui_inputs;                // GUI_HandleInput calls
    unsigned sound_frequency;      // last SOUND_SetFrequency
    unsigned sound_volume;
    u32 beeps;                     // SOUND_StartWithoutVibrating calls
    // Pages: the dialogs the protocol manager opens.
    u32 warnings;
    char last_warning[TEMPSTRING_SIZE];
    u32 safety_dialogs;
    u32 binding_dialogs;
    u32 binding_updates;
    u32 binding_closes;
    u32 module_dialogs;
    const char* module_list[5];
    u8 dialog_visible;
    // Radio bus and telemetry.
    int set_switch_result;
    int last_switch;
    int telemetry_type;
};

extern PlaceholderLog placeholder_log;

// The model CONFIG_ReadModel reads, when set (it then loads its protocol).
extern const struct Model* placeholder_model;

