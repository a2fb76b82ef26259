// Value names of each telemetry type, for the telemetry unit's dispatch.
#pragma once
#include "common.h"

struct TelemNames {
    const char* long_name;
    const char* short_name;
};

const char* TAZU_Name(char* str, int idx);
const char* TAZU_ShortName(char* str, int idx);
const char* FRSKY_Name(char* str, int idx);
const char* FRSKY_ShortName(char* str, int idx);
const char* DSM_Name(char* str, int idx);
const char* DSM_ShortName(char* str, int idx);
