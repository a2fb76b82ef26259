// Reverse, Subtrim, Fail-safe and Travel adjust: one row per channel, each
// editing the channel's limit record.
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Shows and edits the per-channel limits held in Model.limits. A row carries its channel number in
// the data pointer, limit_of() turns that into the Limit record, and a value callback both steps
// the field and returns its text. A dir of 0 therefore only reads. Reverse, Subtrim and Fail-safe
// hand a page_defs to STANDARD_Init(), while Travel adjust builds its own two-column list because
// up and down travel are separate fields. Numeric texts are built in the shared tempstring, so the
// next formatted text overwrites them.
Limit& limit_of(const void* data) { return Model.limits[STDMIX_Channel(data)]; }

const char* number(s32 v, const char* fmt) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, fmt, static_cast<int>(v));
    return tempstring;
}

}  // namespace

const char* STDMIX_ReverseCB(guiObject_t*, int dir, void* data) {
    Limit& l = limit_of(data);
    // The direction picks the state instead of toggling it, so a repeated step the same way
    // changes nothing.
    if (dir > 0) l.flags |= CH_REVERSE;
    else if (dir < 0) l.flags &= static_cast<u8>(~CH_REVERSE);
    return (l.flags & CH_REVERSE) ? "Reversed" : "Normal";
}

const char* STDMIX_SubtrimCB(guiObject_t*, int dir, void* data) {
    Limit& l = limit_of(data);
    s32 v = l.subtrim;
    if (STDMIX_Step(&v, -500, 500, dir)) l.subtrim = static_cast<s16>(v);
    // Subtrim is stored in tenths. The sign is printed apart because -5 / 10 is 0 and would lose
    // it: -5 gives "-0.5", -123 gives "-12.3".
    const s32 mag = v < 0 ? -v : v;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d.%d", v < 0 ? "-" : "", static_cast<int>(mag / 10),
                 static_cast<int>(mag % 10));
    return tempstring;
}

void STDMIX_ToggleFailsafe(guiObject_t* obj, void* data) {
    limit_of(data).flags ^= CH_FAILSAFE_EN;
    _GUI_Redraw(obj);
}

const char* STDMIX_FailsafeCB(guiObject_t*, int dir, void* data) {
    Limit& l = limit_of(data);
    // Returning before the step keeps the stored value untouched while fail-safe is off, so it
    // reappears when the flag is toggled on.
    if (!(l.flags & CH_FAILSAFE_EN)) return "Off";
    s32 v = l.failsafe;
    if (STDMIX_Step(&v, -125, 125, dir)) l.failsafe = static_cast<s8>(v);
    return number(v, "%d");
}

namespace {
const page_defs reverse_defs = {"Reverse", STDMIX_ReverseCB, nullptr};
const page_defs subtrim_defs = {"Subtrim", STDMIX_SubtrimCB, nullptr};
const page_defs failsafe_defs = {"Fail-safe", STDMIX_FailsafeCB, STDMIX_ToggleFailsafe};

u16 current_selected;

const char* travelup_cb(guiObject_t*, int dir, void* data) {
    Limit& l = limit_of(data);
    s32 v = l.servoscale;
    const u8 old = l.servoscale;
    if (STDMIX_Step(&v, 1, 175, dir)) {
        // A servoscale_neg of 0 means that down follows up. Stepping up from 100 to 101 first
        // stores 100 here, so down still reads -100.
        if (!l.servoscale_neg) l.servoscale_neg = old;  // the down travel keeps its value
        l.servoscale = static_cast<u8>(v);
        // The limit never drops below 150 but grows with the travel: 120 gives 150, 160 gives 160.
        l.max = static_cast<u8>(v < 150 ? 150 : v);
    }
    return number(v, "+%d");
}

const char* traveldown_cb(guiObject_t*, int dir, void* data) {
    Limit& l = limit_of(data);
    // Down travel is stored as a magnitude and shown negative. The range ends at -1 because a
    // stored 0 already means "same as up".
    s32 v = -static_cast<s32>(l.servoscale_neg ? l.servoscale_neg : l.servoscale);
    if (STDMIX_Step(&v, -175, -1, dir)) {
        const u8 mag = static_cast<u8>(-v);
        l.min = mag < 150 ? 150 : mag;
        // Equal travels go back to the shared form: with up at 100, stepping down from -101 to
        // -100 stores 0.
        l.servoscale_neg = mag == l.servoscale ? 0 : mag;
    }
    return number(v, "%d");
}

int travel_row_cb(int absrow, int relrow, int y, void*) {
    stdtravel_obj& o = gui_objs.u.stdtravel;
    void* ch = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    const u16 row = static_cast<u16>(y);
    GUI_CreateLabelBox(&o.chan[relrow], 0, row, 9, 1, &Display.font[LABEL_STYLE_LABEL], STDMIX_channelname_cb,
                       nullptr, ch);
    GUI_CreateTextSelectPlate(&o.dn[relrow], 9, row, 5, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr,
                              traveldown_cb, ch);
    GUI_CreateTextSelectPlate(&o.up[relrow], 17, row, 5, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr,
                              travelup_cb, ch);
    return 2;
}

guiObject_t* travel_obj_cb(int relrow, int col, void*) {
    stdtravel_obj& o = gui_objs.u.stdtravel;
    // Column 0 is the down value and column 1 the up value, matching their places on screen.
    return reinterpret_cast<guiObject_t*>(col ? &o.up[relrow] : &o.dn[relrow]);
}
}  // namespace

void PAGE_ReverseInit(int) { STANDARD_Init(&reverse_defs); }
void PAGE_SubtrimInit(int) { STANDARD_Init(&subtrim_defs); }
void PAGE_FailSafeInit(int) { STANDARD_Init(&failsafe_defs); }

void PAGE_TravelAdjInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader("");
    stdtravel_obj& o = gui_objs.u.stdtravel;
    GUI_CreateLabelBox(&o.dnlbl, 10, 0, 6, 1, &Display.font[LABEL_STYLE_TITLE], nullptr, nullptr, "Down");
    GUI_CreateLabelBox(&o.uplbl, 18, 0, 6, 1, &Display.font[LABEL_STYLE_TITLE], nullptr, nullptr, "Up");
    ROW_CreateList(&o.scrollable, STDMIX_NumChannels(), travel_row_cb, travel_obj_cb, nullptr, &current_selected);
}
