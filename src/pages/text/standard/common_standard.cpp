// The standard pages' shared channel list, names and helpers.
#include "pages/text/standard/common_standard.h"

#include "inputs.h"
#include "misc/printf.h"
#include "mixer_standard.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"

namespace {
// Builds the one-value-per-channel list used by several pages and holds the helpers the standard
// pages share. STANDARD_Init() passes its page_defs through the scrollable as row data, and
// row_cb() wires that page's callbacks to each row with the channel number as their data. The
// other functions find a destination's mixer lines, step values and produce names.
int row_cb(int absrow, int relrow, int y, void* data) {
    const page_defs* defs = static_cast<const page_defs*>(data);
    stdchan_obj& o = gui_objs.u.stdchan;
    void* ch = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    GUI_CreateLabelBox(&o.name[relrow], 0, static_cast<u16>(y), 10, 1, &Display.font[LABEL_STYLE_LABEL],
                       STDMIX_channelname_cb, nullptr, ch);
    GUI_CreateTextSelectPlate(&o.value[relrow], 10, static_cast<u16>(y), 10, 1, &Display.font[LABEL_STYLE_TEXTSEL],
                              defs->tgl, defs->value, ch);
    return 1;
}
}  // namespace

int STDMIX_NumChannels(void) {
    return Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
}

void STANDARD_Init(const page_defs* defs) {
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(defs->title);
    guiScrollable_t* list = &gui_objs.u.stdchan.scrollable;
    // The list keeps working from defs when rows are built, so defs must outlive this call; the
    // cast only fits the untyped data argument, and row_cb() reads it as const again.
    GUI_CreateScrollable(list, 0, 1, 24, 11, 1, static_cast<u8>(STDMIX_NumChannels()), row_cb, nullptr, nullptr,
                         const_cast<page_defs*>(defs));
    GUI_SetSelected(GUI_ShowScrollableRowOffset(list, 0));
}

const char* STDMIX_channelname_cb(guiObject_t*, const void* data) {
    const unsigned ch = STDMIX_Channel(data);
    const int n = static_cast<int>(ch) + 1;
    char name[20];
    // The first five names come from the channel map, the sixth is fixed, and the rest count from
    // AUX1: ch 6 has n = 7 and reads "7-AUX2".
    if (ch < 5) {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d-%s", n,
                     INPUT_SourceNameAbbrevSwitch(name, STDMIXER_ChannelMap()[ch]));
    } else if (ch == 5) {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d-%s", n, "PIT");
    } else {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d-%s%d", n, "AUX", n - 5);
    }
    return tempstring;
}

int STDMIX_GetMixers(struct Mixer** mixers, u8 dest, int count) {
    int found = 0;
    for (Mixer& m : Model.mixers) {
        if (found == count) break;
        // A line whose source index is 0 counts as unused and is skipped even if its dest matches.
        if ((m.src & SRC_INDEX_MASK) && m.dest == dest) mixers[found++] = &m;
    }
    // Callers test the entries for null or copy the non-null ones, so the unused tail must be
    // cleared.
    for (int i = found; i < count; ++i) mixers[i] = nullptr;
    return found;
}

const char* STDMIX_ModeName(int mode) {
    static const char* const kModes[] = {"Normal", "Idle Up 1", "Idle Up 2"};
    // Mode 3 is throttle hold; other values outside 0 to 2 get the same name.
    return mode >= 0 && mode < 3 ? kModes[mode] : "Thr hold";
}

bool STDMIX_Step(s32* value, s32 min, s32 max, int dir) {
    u8 changed = 0;
    *value = GUI_TextSelectHelper(*value, min, max, static_cast<s8>(dir), 1, 5, &changed);
    return changed;
}

void STDMIX_ShowInvalid(void) {
    GUI_CreateLabelBox(&gui_objs.u.stdmsg.msg, 0, 1, 0, 0, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr,
                       "Invalid model ini!");
}

int STDMIX_ExpectedLines(u8 sw) {
    const int positions = INPUT_NumSwitchPos(sw & SRC_INDEX_MASK);
    // A result of 0 or 1 positions still means one line, so callers can count on at least 1.
    return positions > 1 ? positions : 1;
}
