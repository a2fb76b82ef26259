// Names of the Frsky telemetry values.
#include "misc/printf.h"
#include "telem_names.h"
#include "telemetry.h"

namespace {
constexpr TelemNames kNames[TELEM_FRSKY_LAST] = {
    {"None", "None"}, {"TelemRSSI", "RSSI"}, {"TelemV1", "Volt1"},
    {"TelemV2", "Volt2"}, {"LQI", "LQI"},    {"LRSSI", "LRSSI"},
};
}  // namespace

const char* FRSKY_Name(char* str, int idx) {
    return idx >= 0 && idx < TELEM_FRSKY_LAST ? kNames[idx].long_name : FRSKY_ShortName(str, idx);
}

const char* FRSKY_ShortName(char* str, int idx) {
    if (idx >= 0 && idx < TELEM_FRSKY_LAST) return kNames[idx].short_name;
    tfp_sprintf(str, "FrST%d", idx);
    return str;
}
