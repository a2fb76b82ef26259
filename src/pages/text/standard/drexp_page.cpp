// Dual rate and expo: rate and expo of the aileron, elevator or rudder line
// for each position of that function's switch.
#include <string.h>

#include "mixer_standard.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Edits rate and expo for one of three functions, chosen by drexp_type. PAGE_DrExpInit() collects
// that function's mixer lines into pagemem and checks their number against its switch. Each list
// row then reaches its line through line_of(), with the row number as callback data. Changing the
// type stores the new choice and runs PAGE_DrExpInit() again, which redraws or rebuilds the page.
u8 drexp_type;  // 0 aileron, 1 elevator, 2 rudder; kept between visits

Mixer* line_of(const void* data) { return pagemem.u.mixer_page.mixer_ptr[reinterpret_cast<uintptr_t>(data)]; }

const char* rate_cb(guiObject_t*, int dir, void* data) {
    Mixer* m = line_of(data);
    s32 v = m->scalar;
    // The upper bound of 125 stays within the s8 that scalar is stored as.
    if (STDMIX_Step(&v, 0, 125, dir)) m->scalar = static_cast<s8>(v);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d%%", static_cast<int>(v));
    return tempstring;
}

const char* expo_cb(guiObject_t*, int dir, void* data) {
    Mixer* m = line_of(data);
    s32 v = m->curve.points[0];
    // Expo is read from point 0 alone, so both points are written together to keep them equal. A
    // value of 0 is shown as "LIN".
    if (STDMIX_Step(&v, -100, 100, dir)) m->curve.points[0] = m->curve.points[1] = static_cast<s8>(v);
    if (!v) return "LIN";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d%%", static_cast<int>(v));
    return tempstring;
}

const char* mode_label_cb(guiObject_t*, const void* data) {
    return STDMIX_ModeName(static_cast<int>(reinterpret_cast<uintptr_t>(data)));
}

int row_cb(int absrow, int relrow, int y, void*) {
    stddrexp_obj& o = gui_objs.u.stddrexp;
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    const LabelDesc* tiny = &Display.font[LABEL_STYLE_TINY];
    const u16 row = static_cast<u16>(y);
    GUI_CreateLabelBox(&o.label[relrow], 1, row, 14, 1, &Display.font[LABEL_STYLE_LABEL], mode_label_cb, nullptr,
                       data);
    GUI_CreateTextSelectPlate(&o.value1[relrow], 1, row + 1, 5, 1, tiny, nullptr, rate_cb, data);
    GUI_CreateTextSelectPlate(&o.value2[relrow], 9, row + 1, 6, 1, tiny, nullptr, expo_cb, data);
    // Each row takes two text lines: the mode name, then rate and expo below it.
    return 2;
}

guiObject_t* obj_cb(int relrow, int col, void*) {
    stddrexp_obj& o = gui_objs.u.stddrexp;
    // Column 0 is the rate and column 1 the expo.
    return col ? &o.value2[relrow].header : &o.value1[relrow].header;
}

const char* type_cb(guiObject_t*, int dir, void*) {
    u8 changed = 0;
    const int v = GUI_TextSelectHelper(drexp_type, 0, 2, static_cast<s8>(dir), 1, 1, &changed);
    if (changed) {
        // Stored before the call below, because PAGE_DrExpInit() picks the lines and the switch
        // from drexp_type.
        drexp_type = static_cast<u8>(v);
        PAGE_DrExpInit(0);
    }
    static const char* const kNames[] = {"AIL", "ELE", "RUD"};
    return kNames[drexp_type];
}
}  // namespace

// Also for another function while the page is built: with as many lines,
// only the values change and are redrawn in place, the selection stays.
void PAGE_DrExpInit(int) {
    PAGE_SetModal(0);
    stddrexp_obj& o = gui_objs.u.stddrexp;
    memset(&pagemem.u.mixer_page, 0, sizeof pagemem.u.mixer_page);
    const MappedSimpleChannels& map = mapped_std_channels;
    // The order must match drexp_type and the names in type_cb(): aileron, elevator, rudder.
    const u8 dests[3] = {map.aile, map.elev, map.rudd};
    // Asking for four lines lets a surplus show up: a fourth line on a three-position switch gives
    // a count of 4 and fails the check.
    const int count = STDMIX_GetMixers(pagemem.u.mixer_page.mixer_ptr, dests[drexp_type], 4);
    // Adding drexp_type works only while the three D/R switch functions are numbered consecutively
    // in the same order.
    const bool fits = count == STDMIX_ExpectedLines(map.switches[SWITCHFUNC_DREXP_AIL + drexp_type]);
    if (fits && !GUI_IsEmpty() && count == o.scrollable.item_count) {
        for (int row = 0; row < count; ++row) {
            // The callbacks look lines up through mixer_ptr, refilled above, so a redraw alone
            // shows the new function's values.
            _GUI_Redraw(&o.value1[row].header);
            _GUI_Redraw(&o.value2[row].header);
        }
        return;
    }
    PAGE_RemoveAllObjects();
    if (!fits) {
        STDMIX_ShowInvalid();  // shares the widget storage: before any other widget
        return;
    }
    GUI_CreateRect(&o.rect, 0, 1, 24, 1, &Display.font[LABEL_STYLE_DEFAULT]);
    GUI_CreateTextSelectPlate(&o.type, 1, 0, 5, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, type_cb, nullptr);
    GUI_CreateScrollable(&o.scrollable, 0, 2, 22, 10, 2, static_cast<u8>(count), row_cb, obj_cb, nullptr, nullptr);
}
