// The channel monitor: the mixer's outputs, or the transmitter's inputs and
// trainer channels, two to a row in percent; LEFT and RIGHT switch views.
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
chantest_page& state(void) { return pagemem.u.chantest_page; }

u8 trainer_items(void) {
    if (Model.ppmin_mode != PPM_IN_SOURCE) return 0;
    // A model file may name more trainer channels than there are sources.
    return Model.num_ppmin_channels < MAX_PPM_IN_CHANNELS ? Model.num_ppmin_channels : MAX_PPM_IN_CHANNELS;
}

// The source number of item `item`, 0 past the last one.
u8 item_source(int item) {
    if (state().type == MONITOR_RAWINPUT) {
        const u8 trainer = trainer_items();
        if (item < trainer) return static_cast<u8>(SRC_PPM_FIRST + item);
        item -= trainer;
        for (u8 src = INP_AILERON; src <= NUM_INPUTS; ++src)
            if (!(Transmitter.ignore_src & (1u << src)) && item-- == 0) return src;
        return 0;
    }
    for (u8 src = SRC_CHANNEL_FIRST; src < SRC_PPM_FIRST; ++src)
        if (Model.templates[src - SRC_CHANNEL_FIRST] && item-- == 0) return src;
    return 0;
}

int count_items(void) {
    int n = 0;
    while (n < CHANTEST_MAX_ITEMS && item_source(n)) ++n;
    return n;
}

s32 item_value(int item) {
    const u8 src = item_source(item);
    if (src < SRC_CHANNEL_FIRST + NUM_OUT_CHANNELS && src >= SRC_CHANNEL_FIRST)
        return Channels[src - SRC_CHANNEL_FIRST] / 100;
    return MIXER_GetInputs()[src] / 100;
}

const char* name_cb(guiObject_t*, const void* data) {
    return INPUT_SourceName(tempstring, item_source(static_cast<int>(reinterpret_cast<uintptr_t>(data))));
}

const char* value_cb(guiObject_t*, const void* data) {
    // Right-aligned in its four columns: -100 fits, and both items of a row
    // and the scrollbar fit the 24 columns.
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%4d",
                 static_cast<int>(state().pctvalue[reinterpret_cast<uintptr_t>(data)]));
    return tempstring;
}

void item_widgets(int item, int slot, int y) {
    chantest_obj& o = gui_objs.u.chantest;
    // The right-hand item ends before the last column, the list's scrollbar.
    const int x = (slot & 1) ? 12 : 0;
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(item));
    GUI_CreateLabelBox(&o.chan[slot], static_cast<u16>(x), static_cast<u16>(y), 7, 1,
                       &Display.font[LABEL_STYLE_DEFAULT], name_cb, nullptr, data);
    GUI_CreateLabelBox(&o.value[slot], static_cast<u16>(x + 7), static_cast<u16>(y), 4, 1,
                       &Display.font[LABEL_STYLE_TINY], value_cb,
                       nullptr, data);
}

int row_cb(int absrow, int relrow, int y, void*) {
    item_widgets(absrow * 2, relrow * 2, y);
    if (absrow * 2 + 1 < state().num_bars) item_widgets(absrow * 2 + 1, relrow * 2 + 1, y);
    return 0;
}

guiObject_t* getobj_cb(int relrow, int col, void*) {
    return reinterpret_cast<guiObject_t*>(&gui_objs.u.chantest.value[relrow * 2 + (col >= 2)]);
}

unsigned chantest_action(u32 button, unsigned flags, void*) {
    if (!(button & (KEY_LEFT | KEY_RIGHT))) return PAGE_DefaultButtonAction(button, flags, nullptr);
    if (!(flags & BUTTON_RELEASE)) return 1;
    const bool mixer = state().type == MONITOR_MIXEROUTPUT;
    if ((mixer && (button & KEY_RIGHT)) || (!mixer && (button & KEY_LEFT))) {
        state().type = mixer ? MONITOR_RAWINPUT : MONITOR_MIXEROUTPUT;
        // The old widgets go first: creating the header again while it
        // heads the list would link it to itself.
        PAGE_RemoveAllObjects();
        PAGE_ChantestInit(0);
    }
    return 1;
}
}  // namespace

void PAGE_ChantestInit(int) {
    chantest_page& s = state();
    PAGE_SetActionCB(chantest_action);
    if (s.type != MONITOR_RAWINPUT) s.type = MONITOR_MIXEROUTPUT;
    const bool raw_view = s.type == MONITOR_RAWINPUT;
    PAGE_ShowHeader(raw_view ? "Stick input" : "Mixer output");
    s.num_bars = static_cast<u8>(count_items());
    memset(s.pctvalue, 0, sizeof s.pctvalue);
    ROW_CreateList(&gui_objs.u.chantest.scrollable, (s.num_bars + 1) / 2, row_cb, getobj_cb);
    GUI_CreateLabelBox(&gui_objs.u.chantest.page, 22, 0, 2, 1, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr,
                       raw_view ? "<-" : "->");
}

void PAGE_ChantestEvent(void) {
    chantest_page& s = state();
    for (int i = 0; i < s.num_bars; ++i) {
        const s32 v = item_value(i);
        if (v == s.pctvalue[i]) continue;
        s.pctvalue[i] = static_cast<s16>(v);
        guiObject_t* obj = GUI_GetScrollableObj(&gui_objs.u.chantest.scrollable, i / 2, (i & 1) * 2);
        if (obj) _GUI_Redraw(obj);
    }
}

void PAGE_ChantestExit(void) {}
