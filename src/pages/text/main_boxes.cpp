// Box values and texts of the main page, and the range of each element's source.
#include "pages/text/main_boxes.h"

#include <string.h>

#include "inputs.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/main_elements.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// A u8 box source falls into one of three ranges, tested in the order timers, telemetry, channels,
// and each function subtracts that range's offset before it asks for the value or name.
// MAINPAGE_BoxText writes into the shared tempstring, so its result must be used before the next
// call that fills that buffer. MAINPAGE_ElemSourceValid is the range test to apply before a source
// is used with the others.
constexpr int kBoxChannel = BOX_TELEM_LAST + 1;
constexpr int kBoxSourceShift = 15;  // a box channel as an input source number

const char* box_name(char* str, u8 src, char* (*name)(char*, unsigned)) {
    if (MAINPAGE_BoxIsTimer(src)) return TIMER_Name(str, src - 1u);
    if (MAINPAGE_BoxIsTelemetry(src)) return TELEMETRY_ShortName(str, src - BOX_TIMER_LAST);
    // Box source 41 becomes input source 26; 0 is passed on unshifted so that it still means no
    // source.
    return name(str, src ? src - kBoxSourceShift : 0u);
}
}  // namespace

s32 MAINPAGE_BoxValue(u8 src) {
    if (MAINPAGE_BoxIsTimer(src)) return TIMER_GetValue(src - 1u);
    if (MAINPAGE_BoxIsTelemetry(src)) return TELEMETRY_GetValue(src - BOX_TIMER_LAST);
    // Channels count from 0 here: source 41 gives channel 0 and source 66 gives channel 25.
    return MIXER_GetChannel(src - static_cast<unsigned>(kBoxChannel), APPLY_SAFETY | APPLY_SCALAR) / 100;
}

const char* MAINPAGE_BoxText(u8 src) {
    if (MAINPAGE_BoxIsTimer(src)) {
        TIMER_SetString(tempstring, TIMER_GetValue(src - 1u));
        return tempstring;
    }
    if (MAINPAGE_BoxIsTelemetry(src)) return TELEMETRY_GetValueStr(tempstring, src - BOX_TIMER_LAST);
    const unsigned ch = src - static_cast<unsigned>(kBoxChannel);
    const s16 value = static_cast<s16>(MIXER_GetChannel(ch, APPLY_SAFETY | APPLY_SCALAR));
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, MIXER_GetChannelDisplayFormat(ch),
                 value / MIXER_GetChannelDisplayScale(ch));
    return tempstring;
}

// Call this for telemetry sources only, since a timer source would give an id of 0 or less.
bool MAINPAGE_TelemetryStale(u8 src) {
    return TELEMETRY_HasAlarm(src - BOX_TIMER_LAST) || !TELEMETRY_IsUpdated(0xFF);
}

bool MAINPAGE_ElemSourceValid(const struct elem& e) {
    switch (ELEM_TYPE(e)) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: return e.src >= 1 && e.src <= BOX_SRC_LAST;
        // The top bit is left out of the test, so a toggle source with that bit set is judged by
        // its low seven bits.
        case ELEM_TOGGLE: return (e.src & 0x7f) >= 1 && (e.src & 0x7f) < NUM_SOURCES;
        case ELEM_BAR: return e.src >= 1 && e.src <= NUM_DESTINATIONS;
        case ELEM_VTRIM:
        case ELEM_HTRIM: return e.src >= 1 && e.src <= NUM_TRIMS;
        default: return ELEM_TYPE(e) < ELEM_LAST;
    }
}

const char* GetBoxSource(char* str, u8 src) { return box_name(str, src, INPUT_SourceName); }
const char* GetBoxSourceReal(char* str, u8 src) { return box_name(str, src, INPUT_SourceNameReal); }
