// The generic row builder and the value helpers the row pages share.
#include "pages/text/rows.h"

#include <string.h>

#include "inputs.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "pages/text/pages.h"

// Builds labelled rows and steps the values behind them. ROW_CreateList makes the list whose row
// callback calls ROW_Build, and the value fields then call back into helpers that step a value and
// return its text. Numbers, volts and shortened strings are written to the shared tempstring, so
// such a text lasts only until the next use of that buffer.
void ROW_Build(const RowDesc& desc, guiLabel_t* label, guiTextSelect_t* select, int y, void* data) {
    // Both layouts end at column 23: 14 + 9 with a label, 1 + 22 without.
    u16 x = ROW_VALUE_X, w = ROW_VALUE_WIDTH;
    if (desc.label || desc.label_cb)
        GUI_CreateLabelBox(label, 0, static_cast<u16>(y), ROW_LABEL_WIDTH, 1, &Display.font[LABEL_STYLE_LABEL],
                           desc.label_cb, nullptr, desc.label_cb ? data : desc.label);
    else
        x = 1, w = ROW_VALUE_X + ROW_VALUE_WIDTH - 1;
    GUI_CreateTextSourcePlate(select, x, static_cast<u16>(y), w, 1, &Display.font[LABEL_STYLE_TEXTSEL], desc.press,
                              desc.value, desc.input, data);
}

// The count is narrowed to a byte, so a list holds at most 255 rows. A null `selected` leaves the
// position unremembered.
void ROW_CreateList(guiScrollable_t* list, int count, int (*row_cb)(int, int, int, void*),
                    guiObject_t* (*getobj_cb)(int, int, void*), int (*size_cb)(int, void*), u16* selected) {
    GUI_CreateScrollable(list, 0, 1, 24, 11, 1, static_cast<u8>(count), row_cb, getobj_cb, size_cb, nullptr);
    if (selected) PAGE_SetScrollable(list, selected);
}

s32 ROW_Step(s32 value, s32 min, s32 max, int dir, u8* changed) {
    return GUI_TextSelectHelper(value, min, max, static_cast<s8>(dir), 1, 1, changed);
}

const char* ROW_NumberValue(guiObject_t*, int dir, void* data) {
    const RowNumber& n = *static_cast<const RowNumber*>(data);
    s32 v = n.type == ROW_S8    ? *static_cast<s8*>(n.field)
            : n.type == ROW_U16 ? *static_cast<u16*>(n.field)
                                : *static_cast<u8*>(n.field);
    u8 changed = 0;
    v = GUI_TextSelectHelper(v, n.min, n.max, static_cast<s8>(dir), n.step, n.longstep, &changed);
    if (changed) {
        // A signed byte is stored through the unsigned branch with the same bits: -5 is written as
        // 251 and reads back as -5.
        if (n.type == ROW_U16) *static_cast<u16*>(n.field) = static_cast<u16>(v);
        else *static_cast<u8*>(n.field) = static_cast<u8>(v);
        // Called after the field is written, so the callback can read the new value there.
        if (n.changed) n.changed(static_cast<int>(v));
    }
    return ROW_Number(v);
}

const char* ROW_Choice(u8* value, int dir, const char* const* texts, int count, u8* changed) {
    *value = static_cast<u8>(ROW_Step(*value, 0, count - 1, dir, changed));
    return texts[*value < count ? *value : 0];
}

const char* ROW_Number(s32 value) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", static_cast<int>(value));
    return tempstring;
}

// Hundredths are cut, not rounded: 3709 gives " 3.70V".
const char* ROW_Volts(s32 mv) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%2d.%02dV", static_cast<int>(mv / 1000), static_cast<int>(mv % 1000 / 10));
    return tempstring;
}

// width must be at least 2, and width + 1 must fit tempstring. At width 5, "ABCDEFG" becomes
// "ABC..".
const char* ROW_Fit(const char* str, unsigned width) {
    if (strlen(str) <= width) return str;
    // str may already be tempstring, which is then shortened in place.
    if (str != tempstring) strlcpy(tempstring, str, TEMPSTRING_SIZE);
    strlcpy(tempstring + width - 2, "..", 3);
    return tempstring;
}

const char* ROW_Source(u8* src, int dir) {
    u8 changed;
    *src = static_cast<u8>(INPUT_SelectSource(*src, dir, &changed));
    return INPUT_SourceName(tempstring, *src);
}

// Bit 7 is the inversion and the low seven bits the source: 0x05 becomes 0x85 and back. With no
// source set, nothing changes.
void ROW_SourceInvert(guiObject_t* obj, u8* src) {
    if (!(*src & 0x7f)) return;
    *src ^= 0x80;
    _GUI_Redraw(obj);
}

void ROW_SourcePick(guiObject_t* obj, u8* src, int new_source) {
    u8 changed;
    *src = static_cast<u8>(INPUT_SelectInput(*src, new_source, &changed));
    if (changed) _GUI_Redraw(obj);
}
