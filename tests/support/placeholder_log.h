// What the stand-ins of the subsystems not built yet were asked to do. The
// tests link recording stand-ins (recording_standins.cpp) in place of the
// firmware's silent ones; each subsystem that lands takes its own out.
#pragma once
#include "common.h"

struct PlaceholderLog {
    u32 music_played[32];
    unsigned sound_frequency;      // last SOUND_SetFrequency
    unsigned sound_volume;
    u32 beeps;                     // SOUND_StartWithoutVibrating calls
};

extern PlaceholderLog placeholder_log;
