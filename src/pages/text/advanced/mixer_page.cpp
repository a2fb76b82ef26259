// The advanced mixer list: every output in use and the virtual channels,
// each with its name (limits, or a new name for a virtual channel), its
// template (the template editor) and the source of its first line; held
// RIGHT reorders all channels.
#include <string.h>

#include "curves.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/advanced/common_advanced.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "pages/text/standard/common_standard.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr int kNameKeys = VIRT_NAME_LEN - 1;
u16 current_selected;

mixer_page& mp() { return pagemem.u.mixer_page; }
advmixer_obj& objs() { return gui_objs.u.advmixer; }
unsigned channel_of(const void* data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }
void* data_of(unsigned ch) { return reinterpret_cast<void*>(static_cast<uintptr_t>(ch)); }

const char* name_cb(guiObject_t*, const void* data) { return ROW_Fit(MIXPAGE_ChannelName(channel_of(data)), 7); }

const char* template_cb(guiObject_t*, const void* data) {
    return MIXER_TemplateName(MIXER_GetTemplate(static_cast<int>(channel_of(data))));
}

// The first line's source, while any line of the channel reads one.
const char* source_cb(guiObject_t*, const void* data) {
    const Mixer* first = nullptr;
    bool reads = false;
    for (const Mixer& m : Model.mixers) {
        if (!(m.src & SRC_INDEX_MASK) || m.dest != channel_of(data)) continue;
        if (!first) first = &m;
        reads |= CURVE_TYPE(&m.curve) != CURVE_FIXED;
    }
    if (!reads) return "";
    return ROW_Fit(INPUT_SourceName(tempstring, first->src), 6);
}

void rename_done(guiObject_t*, void*) {
    if (mp().kb_result) strlcpy(Model.virtname[mp().kb_result - 1], mp().kb_text, VIRT_NAME_LEN);
    GUI_RemoveObj(&objs().keyboard.header);
    PAGE_SetModal(0);
    PAGE_SetScrollable(nullptr, nullptr);  // keeps the row saved when the keyboard opened
    PAGE_ChangeByID(PAGEID_MIXER, 0);
}

void rename(unsigned virt) {
    strlcpy(mp().kb_text, MIXPAGE_ChannelName(NUM_OUT_CHANNELS + virt), sizeof mp().kb_text);
    PAGE_SaveCurrentPos();
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    mp().kb_result = static_cast<s32>(virt + 1);  // DONE keeps it, EXIT clears it
    GUI_CreateKeyboard(&objs().keyboard, KEYBOARD_ALPHA, mp().kb_text, kNameKeys, rename_done, &mp().kb_result);
}

void name_press(guiObject_t*, const void* data) {
    const unsigned ch = channel_of(data);
    if (ch < NUM_OUT_CHANNELS) PAGE_PushByID(PAGEID_EDITLIMIT, static_cast<int>(ch));
    else if (!MIXPAGE_IsCyclicInput(ch)) rename(ch - NUM_OUT_CHANNELS);
}

void template_press(guiObject_t*, const void* data) { PAGE_PushByID(PAGEID_MIXTEMPL, static_cast<int>(channel_of(data))); }

int row_cb(int absrow, int relrow, int y, void*) {
    const int outputs = STDMIX_NumChannels();
    const unsigned ch = static_cast<unsigned>(absrow < outputs ? absrow : NUM_OUT_CHANNELS + absrow - outputs);
    advmixer_obj& o = objs();
    const u16 row = static_cast<u16>(y);
    GUI_CreateButtonPlateText(&o.name[relrow], 0, row, 8, 1, &Display.font[LABEL_STYLE_BUTTON], name_cb, name_press,
                              data_of(ch));
    GUI_CreateButtonPlateText(&o.tmpl[relrow], 8, row, 8, 1, &Display.font[LABEL_STYLE_BUTTON], template_cb,
                              template_press, data_of(ch));
    GUI_CreateLabelBox(&o.src[relrow], 17, row, 6, 1, &Display.font[LABEL_STYLE_DEFAULT], source_cb, nullptr,
                       data_of(ch));
    return 1;
}

const char* reorder_name_cb(u8 item) { return ROW_Fit(MIXPAGE_ChannelName(item - 1u), 10); }

// Room for the lines once each position has its channel's lines.
bool moved_lines_fit(const u8* list) {
    int lines = 0;
    for (int k = 0; list[k]; ++k)
        for (const Mixer& m : Model.mixers) lines += (m.src & SRC_INDEX_MASK) && m.dest == list[k] - 1;
    return lines <= NUM_MIXERS;
}

// Each line goes to the position of its channel; a channel at several
// positions has its lines copied to each, one at none loses them. The list
// is compacted, so the copies go after its last line.
void move_lines(const u8* list) {
    int end = 0;
    while (end < NUM_MIXERS && (Model.mixers[end].src & SRC_INDEX_MASK)) ++end;
    const int lines = end;
    for (int i = 0; i < lines; ++i) {
        Mixer& m = Model.mixers[i];
        const int from = m.dest;
        bool placed = false;
        for (int k = 0; list[k]; ++k) {
            if (list[k] - 1 != from) continue;
            if (placed) {
                Model.mixers[end] = m;
                Model.mixers[end++].dest = static_cast<u8>(k);
            } else {
                m.dest = static_cast<u8>(k);
                placed = true;
            }
        }
        if (!placed) m.src = 0;
    }
}

// Templates and virtual names follow their channels, limits their outputs;
// an output that receives a virtual channel starts from the default limit.
void move_channels(const u8* list) {
    Limit limits[NUM_OUT_CHANNELS];
    u8 templates[NUM_DESTINATIONS];
    char names[NUM_VIRT_CHANNELS][VIRT_NAME_LEN];
    memcpy(limits, Model.limits, sizeof limits);
    memcpy(templates, Model.templates, sizeof templates);
    memcpy(names, Model.virtname, sizeof names);
    for (unsigned k = 0; k < NUM_DESTINATIONS && list[k]; ++k) {
        const unsigned from = list[k] - 1u;
        Model.templates[k] = templates[from];
        if (k >= NUM_OUT_CHANNELS) {
            char* name = Model.virtname[k - NUM_OUT_CHANNELS];
            if (from >= NUM_OUT_CHANNELS) memcpy(name, names[from - NUM_OUT_CHANNELS], VIRT_NAME_LEN);
            else memset(name, 0, VIRT_NAME_LEN);
        } else if (from < NUM_OUT_CHANNELS) {
            Model.limits[k] = limits[from];
        } else {
            memset(&Model.limits[k], 0, sizeof(Limit));
            MIXER_SetDefaultLimit(&Model.limits[k]);
        }
    }
}

void channels_reordered(u8* list) {
    if (!moved_lines_fit(list)) {
        PAGE_ShowWarning(nullptr, "Too many mixers");
        return;
    }
    MIXER_SetMixers(nullptr, 0);
    // No pass sees the channels half moved; MIXER_SetMixers ends the hold.
    CLOCK_HoldMixer(1);
    move_channels(list);
    move_lines(list);
    MIXER_SetMixers(nullptr, 0);
}

unsigned mixer_action(u32 button, unsigned flags, void*) {
    if (!(button & KEY_RIGHT) || !(flags & BUTTON_LONGPRESS)) return PAGE_DefaultButtonAction(button, flags, nullptr);
    // Every selectable widget here is a row's button: the dialog starts on its channel.
    const guiButton_t* row = reinterpret_cast<const guiButton_t*>(GUI_GetSelected());
    const u8 at = static_cast<u8>(row ? channel_of(row->cb_data) : 0);
    PAGE_ShowReorderList(mp().list, NUM_DESTINATIONS, at, 0, reorder_name_cb, channels_reordered);
    return 1;
}
}  // namespace

bool MIXPAGE_IsCyclicInput(unsigned ch) {
    if (Model.type != MODELTYPE_HELI || ch < NUM_OUT_CHANNELS || ch >= NUM_OUT_CHANNELS + 3) return false;
    for (int c = 0; c < NUM_OUT_CHANNELS; ++c)
        if (Model.templates[c] >= MIXERTEMPLATE_CYC1 && Model.templates[c] <= MIXERTEMPLATE_CYC3) return true;
    return false;
}

const char* MIXPAGE_ChannelName(unsigned ch) {
    static const char* const kCyclic[] = {"AIL", "ELE", "COL"};
    char name[24];
    const unsigned virt = ch - NUM_OUT_CHANNELS;
    if (MIXPAGE_IsCyclicInput(ch)) {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s-%s", "CYC", kCyclic[virt]);
    } else if (ch >= NUM_OUT_CHANNELS) {
        INPUT_SourceName(tempstring, SRC_VIRT_FIRST + virt);
    } else {
        const bool reversed = Model.limits[ch].flags & CH_REVERSE;
        if (ch < 5 && CurrentProtocolChannelMap)
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d-%s", reversed ? "!" : "", static_cast<int>(ch + 1),
                         INPUT_SourceNameAbbrevSwitch(name, CurrentProtocolChannelMap[ch]));
        else
            INPUT_SourceName(tempstring, (SRC_CHANNEL_FIRST + ch) | (reversed ? SRC_INVERT : 0));
    }
    return tempstring;
}

const char* MIXPAGE_ChannelNameCB(guiObject_t*, const void* data) { return MIXPAGE_ChannelName(channel_of(data)); }

void PAGE_MixerInit(int) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(mixer_action);
    PAGE_ShowHeader("Mixer    Reorder:Hold R+");
    ROW_CreateList(&objs().scrollable, STDMIX_NumChannels() + NUM_VIRT_CHANNELS, row_cb, nullptr, nullptr,
                   &current_selected);
}
