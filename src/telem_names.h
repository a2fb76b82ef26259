// Value names and formats of each telemetry type, for the telemetry unit's
// dispatch.
#pragma once
#include "common.h"

struct TelemNames {
    const char* long_name;
    const char* short_name;
};

// How a value is shown: the scaling before the number text, its decimals and
// unit character (0: none), and the alarm editor's limits.
enum TelemScale : u8 { SCALE_NONE, SCALE_TEMP, SCALE_TAZU_TEMP, SCALE_AMPS, SCALE_ALT };
struct TelemFormat {
    u8 decimals;
    char unit;
    TelemScale scale;
    s32 max, min;
};
// Null for an id the type does not have.
const TelemFormat* TAZU_Format(int idx);
const TelemFormat* FRSKY_Format(int idx);
const TelemFormat* DSM_Format(int idx);

const char* TAZU_Name(char* str, int idx);
const char* TAZU_ShortName(char* str, int idx);
const char* FRSKY_Name(char* str, int idx);
const char* FRSKY_ShortName(char* str, int idx);
const char* DSM_Name(char* str, int idx);
const char* DSM_ShortName(char* str, int idx);
