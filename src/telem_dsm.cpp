// Names and formats of the DSM telemetry values (flight log, sensors and
// vario).
#include "telem_names.h"
#include "telemetry.h"

namespace {
// The position is the telemetry index, so rows must keep the same order as kFormats. A missing row
// still compiles: later entries move down one and the last is left zeroed.
constexpr TelemNames kNames[TELEM_DSM_LAST] = {
    {"None", "None"},         {"FadesA", "FadesA"},     {"FadesB", "FadesB"},
    {"FadesL", "FadesL"},     {"FadesR", "FadesR"},     {"Loss", "Loss"},
    {"Holds", "Holds"},       {"Volt1", "RxV"},         {"Volt2", "Bat"},
    {"RPM", "RPM"},           {"Temp", "Temp"},         {"Amps", "Amps"},
    {"AirSpd", "AirSpd"},     {"Alt.", "Alt."},         {"Alt.max", "Alt.max"},
    {"g -> X", "g -> X"},     {"g -> Y", "g -> Y"},     {"g -> Z", "g -> Z"},
    {"g max X", "g max X"},   {"g max Y", "g max Y"},   {"g max Z", "g max Z"},
    {"g min Z", "g min Z"},   {"Var.Alt", "Var.Alt"},   {"Var.CR1", "Var.CR1"},
    {"Var.CR2", "Var.CR2"},   {"Var.CR3", "Var.CR3"},   {"Var.CR4", "Var.CR4"},
    {"Var.CR5", "Var.CR5"},   {"Var.CR6", "Var.CR6"},
};

// Shared by indexes 1 to 6 and by AirSpd at 12, so a change here alters all seven.
constexpr TelemFormat kCount = {0, 0, SCALE_NONE, 999, 0};
constexpr TelemFormat kG = {2, 'g', SCALE_NONE, 4000, -4000};
// Index 0 is only a placeholder that DSM_Format never hands out. The seven kG rows cover indexes
// 15 to 21, from "g -> X" to "g min Z".
constexpr TelemFormat kFormats[TELEM_DSM_LAST] = {
    {},     kCount, kCount, kCount, kCount, kCount, kCount,
    {2, 'V', SCALE_NONE, 800, 0},         {2, 'V', SCALE_NONE, 6000, 0},
    {0, 0, SCALE_NONE, 65500, 200},       {0, 'C', SCALE_TEMP, 538, -40},
    {1, 'A', SCALE_AMPS, 762, -762},      kCount,
    {1, 'm', SCALE_ALT, 65500, 0},        {1, 'm', SCALE_ALT, 65500, 0},
    kG,     kG,     kG,     kG,     kG,     kG,     kG,
    {1, 'm', SCALE_ALT, 65500, 0},        {1, 'm', SCALE_ALT, 25, 0},
    {1, 'm', SCALE_ALT, 50, 0},           {1, 'm', SCALE_ALT, 100, 0},
    {1, 'm', SCALE_ALT, 150, 0},          {1, 'm', SCALE_ALT, 200, 0},
    {1, 'm', SCALE_ALT, 250, 0},
};

// Zero, negative and too large indexes all fall back to the "None" row.
const TelemNames& names(int idx) { return kNames[idx > 0 && idx < TELEM_DSM_LAST ? idx : 0]; }
}  // namespace

// The caller's buffer is left untouched; the text comes from the constant table.
const char* DSM_Name(char*, int idx) { return names(idx).long_name; }
const char* DSM_ShortName(char*, int idx) { return names(idx).short_name; }
// Unlike the names, index 0 or one out of range gives null, so check before dereferencing.
const TelemFormat* DSM_Format(int idx) { return idx > 0 && idx < TELEM_DSM_LAST ? &kFormats[idx] : nullptr; }
