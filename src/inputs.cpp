// Source numbering and names, switch geometry, source selection and the
// input-change check.
#include "inputs.h"

#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "misc/printf.h"
#include "target/drivers/input/channels.h"

namespace {

// Turns source numbers into names, steps through them for selection and reports a control that has
// just moved. The name table is indexed by source number, so its order must match the Input enum,
// and the extent of a switch is read from neighbouring entries with equal names. Selection strips
// the inverted bit, steps, and passes over inputs flagged in Transmitter.ignore_src. The change
// check keeps its own memory of stick and switch states between calls and hands at most one
// control per call to the GUI.
struct InputName {
    const char* name;
    s8 pos;  // switch position, -1 for analogue inputs
};

// Index 0 is "None"; a switch is a run of entries sharing one name.
constexpr InputName kInputs[INP_LAST] = {
    {"None", -1},  {"AIL", -1},    {"ELE", -1},    {"THR", -1},   {"RUD", -1},  {"AUX2", -1},
    {"HOLD", 0},   {"HOLD", 1},    {"TRN", 0},     {"TRN", 1},    {"FMODE", 0}, {"FMODE", 1},
    {"FMODE", 2},  {"MIX", 0},     {"MIX", 1},     {"MIX", 2},    {"GEAR", 0},  {"GEAR", 1},
    {"AIL DR", 0}, {"AIL DR", 1},  {"SW A", 0},    {"SW A", 1},   {"SW A", 2},  {"SW B", 0},
    {"SW B", 1},   {"SW B", 2},
};

constexpr const char* kButtonNames[] = {
    "None",    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-",
    "TRIMRH+", "Left",    "Right",   "Down",    "Up",      "Enter",   "Exit",
};

struct SourceAlias {
    const char* name;
    u8 src;
};

// Older switch names still found in model files.
constexpr SourceAlias kAliases[] = {
    {"DR", INP_AIL_DR1},      {"RUD DR", INP_AIL_DR1},  {"ELE_DR", INP_AIL_DR1},
    {"AIL_DR", INP_AIL_DR1},  {"GEAR", INP_GEAR1},      {"RUD DR0", INP_AIL_DR0},
    {"RUD DR1", INP_AIL_DR1}, {"ELE DR0", INP_AIL_DR0}, {"ELE DR1", INP_AIL_DR1},
    {"DR0", INP_AIL_DR0},     {"DR1", INP_AIL_DR1},
};

// Bit n of ignore_src stands for source n. The range test keeps the shift defined and means that
// sources from 32 up never count as absent.
bool is_absent(int src) {
    return src >= 0 && src < 32 && ((Transmitter.ignore_src >> src) & 1);
}

bool is_input(unsigned idx) { return idx >= 1 && idx <= NUM_INPUTS; }

// The index ranges are tested from low to high, so each branch needs only its upper bound. Source
// 0x80 | 27 gives "!Ch2": the index is 27 and 27 - 25 = 2.
char* source_name(char* str, unsigned src, bool with_pos, bool virt_names) {
    const unsigned idx = src & SRC_INDEX_MASK;
    // Source 0 has no inverted form; 0x80 reads "None" as well.
    if (idx == 0) {
        strcpy(str, "None");
        return str;
    }
    const char* prefix = (src & SRC_INVERT) ? "!" : "";
    if (is_input(idx)) {
        const InputName& in = kInputs[idx];
        if (in.pos < 0 || !with_pos) tfp_sprintf(str, "%s%s", prefix, in.name);
        else tfp_sprintf(str, "%s%s%d", prefix, in.name, in.pos);
    } else if (idx < SRC_VIRT_FIRST) {
        tfp_sprintf(str, "%s%s%d", prefix, "Ch", idx - (SRC_CHANNEL_FIRST - 1));
    } else if (idx < SRC_PPM_FIRST) {
        const char* name = Model.virtname[idx - SRC_VIRT_FIRST];
        if (virt_names && name[0]) {
            // One byte longer than the stored name and zeroed, so a name that fills all
            // VIRT_NAME_LEN bytes still ends in a terminator.
            char copy[VIRT_NAME_LEN + 1] = {};
            memcpy(copy, name, VIRT_NAME_LEN);
            tfp_sprintf(str, "%s%s", prefix, copy);
        } else {
            tfp_sprintf(str, "%s%s%d", prefix, "Virt", idx - (SRC_VIRT_FIRST - 1));
        }
    } else {
        tfp_sprintf(str, "%s%s%d", prefix, "PPM", idx - (SRC_PPM_FIRST - 1));
    }
    return str;
}

// Skips absent inputs after a step; never walks below source 0.
int skip_absent(int src, int dir) {
    // A step of 0 would loop forever on an absent input, so it counts as -1. Single steps upwards
    // end at source 26 at the latest, which is a channel.
    const int d = dir ? dir : -1;
    while (src > 0 && src <= NUM_INPUTS && is_absent(src)) src += d;
    return src < 0 ? 0 : src;
}

// One step is 128 units of reading; values from -16384 to 16383 fit the s8.
s8 analog_byte(s32 value) { return static_cast<s8>(value >> 7); }

// The reading at which each analogue input was last reported, not last read, so a slow movement
// adds up until it passes the threshold.
s8 last_analogs[NUM_ANALOG_INPUTS];
u32 last_switches;  // bit n - 6 for source n

}  // namespace

char* INPUT_SourceName(char* str, unsigned src) { return source_name(str, src, true, true); }
char* INPUT_SourceNameReal(char* str, unsigned src) { return source_name(str, src, true, false); }
char* INPUT_SourceNameAbbrevSwitch(char* str, unsigned src) {
    return source_name(str, src, false, true);
}
char* INPUT_SourceNameAbbrevSwitchReal(char* str, unsigned src) {
    return source_name(str, src, false, false);
}

const char* INPUT_ButtonName(unsigned button) {
    return button < sizeof(kButtonNames) / sizeof(kButtonNames[0]) ? kButtonNames[button] : "";
}

// Lets a caller walk the aliases from 0 up until nullptr comes back; *val is untouched then.
const char* INPUT_MapSourceName(unsigned idx, unsigned* val) {
    if (idx >= sizeof(kAliases) / sizeof(kAliases[0])) return nullptr;
    *val = kAliases[idx].src;
    return kAliases[idx].name;
}

int INPUT_SwitchPos(unsigned src) { return is_input(src) ? kInputs[src].pos : -1; }

// The result is the highest position found plus one, so src may be any position of the switch, not
// just the first. A source that is no switch gives 0.
int INPUT_NumSwitchPos(unsigned src) {
    if (INPUT_SwitchPos(src) < 0) return 0;
    const char* name = kInputs[src].name;
    int last = kInputs[src].pos;
    unsigned i = src + 1;
    while (i <= NUM_INPUTS && strcmp(kInputs[i].name, name) == 0) {
        last = kInputs[i].pos;
        // Absent entries are stepped over before the next name is compared, so a gap does not end
        // the run.
        i++;
        while (i <= NUM_INPUTS && is_absent(static_cast<int>(i))) i++;
    }
    return last + 1;
}

int INPUT_GetFirstSwitch(unsigned sw) {
    const int pos = INPUT_SwitchPos(sw);
    return static_cast<int>(sw) - (pos > 0 ? pos : 0);  // a source that is no switch stands for itself
}

int INPUT_SelectSource(int src, int dir, u8* changed) {
    const int stepped = GUI_TextSelectHelper(src & SRC_INDEX_MASK, 0, SRC_LAST, static_cast<s8>(dir),
                                             1, 1, changed);
    return skip_absent(stepped, dir) | (src & SRC_INVERT);
}

// Returns the bare index without the inverted bit; INPUT_SelectInput can put it back.
int INPUT_SelectAbbrevSource(int src, int dir) {
    const int stepped =
        GUI_TextSelectHelper(src & SRC_INDEX_MASK, 0, SRC_LAST, static_cast<s8>(dir), 1, 1, nullptr);
    return INPUT_GetAbbrevSource(src & SRC_INDEX_MASK, skip_absent(stepped, dir), dir ? dir : -1);
}

// Makes a switch count as one stop, its position 0. Stepping up from FMODE0 (10) to 11 adds 3 - 1
// and lands on MIX0 (13); stepping down from 13 to 12 subtracts 2 and lands on 10.
int INPUT_GetAbbrevSource(int origval, int newval, int dir) {
    if (newval == origval || newval == 0) return newval;
    for (;;) {
        const int pos = INPUT_SwitchPos(static_cast<unsigned>(newval));
        if (pos > 0) {
            if (dir > 0) newval += INPUT_NumSwitchPos(static_cast<unsigned>(newval)) - pos;
            else newval -= pos;
        }
        // The jump may land on an absent input, so the loop steps on and aligns to a switch again.
        if (!is_absent(newval) || newval <= 0) return newval;
        newval += dir;
    }
}

int INPUT_SelectInput(int src, int new_source, u8* changed) {
    if (changed) *changed = new_source != (src & SRC_INDEX_MASK);
    return new_source | (src & SRC_INVERT);
}

void INPUT_CheckChanges(void) {
    unsigned changed = 0;
    s32 value = 0;
    // Readings and their memory are kept by physical input; only the reported number goes through
    // the stick mode mapping.
    for (unsigned i = INP_AILERON; i <= NUM_ANALOG_INPUTS; i++) {
        const s32 v = CHAN_ReadInput(i);
        const s8 now = analog_byte(v);
        s8& last = last_analogs[i - 1];
        const int moved = now - last;
        // 36 steps are about 4608 units of reading, so jitter and small corrections do not select
        // a stick.
        if (!changed && (moved >= 36 || moved <= -36)) {
            changed = MIXER_MapChannel(i);
            value = v;
            // Only the reported input moves its reference. Another one that moved in the same pass
            // still shows its full change on the next call.
            last = now;
        }
    }
    for (unsigned i = INP_HOLD0; i <= NUM_INPUTS; i++) {
        const s32 v = CHAN_ReadInput(i);
        const u32 bit = 1u << (i - INP_HOLD0);
        if (v > 0) {
            // Only the change from off to on is reported, not a position that is simply held. The
            // bit below is kept up to date even when another control was reported first.
            if (!changed && !(last_switches & bit)) {
                changed = i;
                value = v;
            }
            last_switches |= bit;
        } else {
            last_switches &= ~bit;
        }
    }
    if (changed) GUI_HandleInput(static_cast<int>(changed), value);
}
