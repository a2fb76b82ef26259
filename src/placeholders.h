// Stand-ins for the subsystems that are not built yet. Each later subsystem
// deletes the entries it replaces; nothing here may outlive its subsystem.
// The record lets tests see what the stand-ins were asked to do.
#pragma once
#include "common.h"

struct PlaceholderLog {
    u16 battery_mv;      // what PWR_ReadVoltage answers
    u32 model_saves;     // CONFIG_SaveModelIfNeeded calls
    u32 tx_saves;        // CONFIG_SaveTxIfNeeded calls
    u32 page_tests;      // PAGE_Test calls
    u32 low_batt_dialogs;
    u8 flash_write_enable;
    u32 music_played[32];
    u32 protocol_init_modules;
    s32 inputs[26];                // what CHAN_ReadInput answers, by source index
    int gui_input_source;          // last GUI_HandleInput source
    u32 gui_inputs;                // GUI_HandleInput calls
    unsigned sound_frequency;      // last SOUND_SetFrequency
    unsigned sound_volume;
    u32 beeps;                     // SOUND_StartWithoutVibrating calls
    u32 button_mask;               // last BUTTON_RegisterCallback
    u8 button_flags;
    u32 longpress_interrupts;      // BUTTON_InterruptLongPress calls
};

extern PlaceholderLog placeholder_log;
