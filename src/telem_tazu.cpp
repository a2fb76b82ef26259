// Names of the TAZU telemetry values: three voltages, four temperatures and
// two speeds, numbered from 1 within their kind.
#include "misc/printf.h"
#include "telem_names.h"
#include "telemetry.h"

namespace {
struct Kind {
    int first;
    const char* long_name;
    const char* short_name;
};
// Must stay in ascending order of first id, since the search in name keeps the last match.
constexpr Kind kKinds[] = {{1, "TelemV", "Volt"}, {4, "TelemT", "Temp"}, {8, "TelemRPM", "RPM"}};
constexpr TelemFormat kVolt = {1, 'V', SCALE_NONE, 999, 2};
constexpr TelemFormat kTemp = {0, 'C', SCALE_TAZU_TEMP, 220, -20};
constexpr TelemFormat kRpm = {0, 0, SCALE_NONE, 30600, 120};

const char* name(char* str, int idx, bool shortname) {
    // This literal leaves str untouched, so callers must use the returned pointer.
    if (idx <= 0 || idx >= TELEM_TAZU_LAST) return "None";
    const Kind* k = &kKinds[0];
    // Id 5 passes the first ids 1 and 4 but not 8, so it becomes TelemT2: 5 - 4 + 1.
    for (const Kind& kind : kKinds)
        if (idx >= kind.first) k = &kind;
    tfp_sprintf(str, "%s%d", shortname ? k->short_name : k->long_name, idx - k->first + 1);
    return str;
}
}  // namespace

const char* TAZU_Name(char* str, int idx) { return name(str, idx, false); }
const char* TAZU_ShortName(char* str, int idx) { return name(str, idx, true); }

const TelemFormat* TAZU_Format(int idx) {
    if (idx <= 0 || idx >= TELEM_TAZU_LAST) return nullptr;
    // These bounds repeat the first ids in kKinds and must change with them.
    return idx < 4 ? &kVolt : idx < 8 ? &kTemp : &kRpm;
}
