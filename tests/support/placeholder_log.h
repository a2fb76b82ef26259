// What the stand-ins of the subsystems not built yet were asked to do. The
// tests link recording stand-ins (recording_standins.cpp) in place of the
// firmware's silent ones; each subsystem that lands takes its own out.
#pragma once
#include "common.h"

struct PlaceholderLog {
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
};

extern PlaceholderLog placeholder_log;
