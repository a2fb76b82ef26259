// Names and formats of the Frsky telemetry values.
#include "misc/printf.h"
#include "telem_names.h"
#include "telemetry.h"

namespace {
constexpr TelemNames kNames[TELEM_FRSKY_LAST] = {
    {"None", "None"}, {"TelemRSSI", "RSSI"}, {"TelemV1", "Volt1"},
    {"TelemV2", "Volt2"}, {"LQI", "LQI"},    {"LRSSI", "LRSSI"},
};
// Limits are in stored units, before the decimals are placed: 1326 with two decimals stands for
// 13.26 V.
constexpr TelemFormat kFormats[TELEM_FRSKY_LAST] = {
    {}, {0, 'd', SCALE_NONE, 60000, 0}, {2, 'V', SCALE_NONE, 1326, 0}, {2, 'V', SCALE_NONE, 8538, 0},
    {0, 0, SCALE_NONE, 127, 0}, {0, 'd', SCALE_NONE, -10, -200},
};
}  // namespace

const char* FRSKY_Name(char* str, int idx) {
    // Ids outside the table are composed by the short-name function, so 6 gives FrST6 under both
    // names.
    return idx >= 0 && idx < TELEM_FRSKY_LAST ? kNames[idx].long_name : FRSKY_ShortName(str, idx);
}

const char* FRSKY_ShortName(char* str, int idx) {
    if (idx >= 0 && idx < TELEM_FRSKY_LAST) return kNames[idx].short_name;
    tfp_sprintf(str, "FrST%d", idx);
    return str;
}

// Row 0 only fills the table: id 0 gets null, as unknown ids do.
const TelemFormat* FRSKY_Format(int idx) { return idx > 0 && idx < TELEM_FRSKY_LAST ? &kFormats[idx] : nullptr; }
