// Weak stand-ins until the timers and telemetry change lands (see the header).
#include "pages/text/telemetry_pending.h"

#include "misc/printf.h"
#include "telemetry.h"

// Answers with neutral results: nothing updated, no alarm, values as plain numbers. Being weak,
// each function gives way to an ordinary definition at link time.
__attribute__((weak)) void TIMER_StartStop(unsigned) {}

__attribute__((weak)) void TIMER_SetString(char* str, s32 time) {
    // The time is in milliseconds and the sign is printed apart: -61500 gives 61 seconds, shown as
    // -01:01.
    const u32 s = static_cast<u32>(time < 0 ? -time : time) / 1000;
    tfp_sprintf(str, "%s%02d:%02d", time < 0 ? "-" : "", static_cast<int>(s / 60), static_cast<int>(s % 60));
}

__attribute__((weak)) u32 TELEMETRY_IsUpdated(int) { return 0; }

__attribute__((weak)) s32 TELEMETRY_GetValue(int idx) {
    return idx > 0 && idx < TELEM_VALUES ? Telemetry.value[idx] : 0;
}

__attribute__((weak)) int TELEMETRY_HasAlarm(int) { return 0; }

__attribute__((weak)) const char* TELEMETRY_GetValueStr(char* str, int idx) {
    tfp_sprintf(str, "%d", static_cast<int>(TELEMETRY_GetValue(idx)));
    return str;
}
