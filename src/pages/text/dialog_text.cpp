/*
 * Builds dialog texts and sends them to the trace port without flooding it. The three text
 * builders share tempstring, so a result must be used or copied before anything else writes there.
 * PAGE_TraceDialog remembers the last text by checksum and time, and so can be called on every
 * pass.
 */
#include "dialog_text.h"

#include <string.h>

#include "config/model.h"
#include "inputs.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/trace.h"

namespace {
constexpr int kBindNameChars = 9;
// Longer than a main-loop pass apart: raised anew, not repeated.
constexpr u32 kRepeatMs = 250;

s32 safe_percent(u8 safety) { return safety == SAFE_MIN ? -100 : safety == SAFE_MAX ? 100 : 0; }

// Appends to the text in tempstring.
void append(const char* fmt, const char* s) {
    // After "Missing Modules:\n" the text goes in at offset 17, with the room reduced by 17.
    const int len = static_cast<int>(strlen(tempstring));
    tfp_snprintf(tempstring + len, TEMPSTRING_SIZE - len, fmt, s);
}
}  // namespace

const char* PAGE_SafetyText(u64 unsafe) {
    tempstring[0] = 0;
    for (int i = 0; i < NUM_SOURCES; ++i) {
        if (!((unsafe >> i) & 1)) continue;
        // Slot 0 is the throttle, wherever the protocol puts it.
        const int ch = i == 0 ? PROTOCOL_MapChannel(INP_THROTTLE, NUM_INPUTS + 2) : i - 1;
        // ch counts from 0, inputs first and then output channels, so ch + 1 is the source number.
        // Slot 5 gives ch 4 and source 5.
        const s32 value = ch < NUM_INPUTS ? MIXER_GetInputs()[ch + 1]
                                          : MIXER_GetChannel(static_cast<unsigned>(ch - NUM_INPUTS), APPLY_SAFETY);
        INPUT_SourceName(tempstring, static_cast<unsigned>(ch + 1));
        const int len = static_cast<int>(strlen(tempstring));
        tfp_snprintf(tempstring + len, TEMPSTRING_SIZE - len, " is %d%%,\nsafe value = %d%%",
                     static_cast<int>(value / 100), static_cast<int>(safe_percent(Model.safety[i])));
        // One slot is described, the lowest one set.
        break;
    }
    return tempstring;
}

const char* PAGE_BindingText(void) {
    char name[kBindNameChars + 1];
    strlcpy(name, Model.name, sizeof name);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Binding %s...\nPress ENT to stop", name);
    const u32 left = PROTOCOL_Binding();
    // The time is in milliseconds and rounded down: 4500 shows as 4 seconds.
    if (left != BIND_FOREVER) {
        const int len = static_cast<int>(strlen(tempstring));
        tfp_snprintf(tempstring + len, TEMPSTRING_SIZE - len, "\n%d seconds left", static_cast<int>(left / 1000));
    }
    return tempstring;
}

const char* PAGE_ModuleText(const char** missing) {
    strlcpy(tempstring, "Missing Modules:\n", TEMPSTRING_SIZE);
    // The fifth entry takes precedence and hides the other four.
    if (missing[4]) {
        append("%s", missing[4]);
        return tempstring;
    }
    bool named = false;
    for (int i = 0; i < 4; ++i) {
        if (!missing[i]) continue;
        // A second missing name becomes " ..." and ends the search.
        if (named) {
            append("%s", " ...");
            break;
        }
        append(" %s", missing[i]);
        named = true;
    }
    return tempstring;
}

void PAGE_TraceDialog(const char* text) {
    static u32 last_crc, last_ms;
    if (!text[0]) return;
    const u32 crc = Crc(text, static_cast<u32>(strlen(text)));
    const u32 now = CLOCK_getms();
    // The unsigned difference stays right when the clock wraps.
    const bool repeated = crc == last_crc && now - last_ms <= kRepeatMs;
    last_crc = crc;
    // Updated for repeats too, so a text raised every 100 ms stays silent however long it lasts,
    // and is sent again after a pause of more than 250 ms.
    last_ms = now;
    if (!repeated) TRACE_Message(text);
}
