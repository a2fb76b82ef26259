// The limits editor of one output: every field of its limit, edited in
// place, and "Revert" back to the limit as it was on entry.
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/advanced/common_advanced.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Edits one output's limit directly in the model, so each step takes effect without a save.
// PAGE_EditLimitsInit stores the channel, a pointer to its limit and a snapshot in page memory,
// then builds the title, the Revert button and a scrolling list. The list builds its rows from a
// table, and each row's callback both applies a step and returns the text to show. Rows that
// depend on another field are redrawn by the callback that changes it.
enum { ROW_REVERSE, ROW_FAILSAFE, ROW_SAFETY, ROW_SAFEVAL, ROW_MIN, ROW_MAX, ROW_SCALE_NEG, ROW_SCALE_POS,
       ROW_SUBTRIM, ROW_SPEED, ROW_COUNT };

mixer_limit_page& lp() { return pagemem.u.mixer_limit_page; }
// Usable only once PAGE_EditLimitsInit has set the pointer; the row callbacks reach the limit
// through it.
Limit& limit(void) { return *lp().limit; }
advlimit_obj& objs() { return gui_objs.u.advlimit; }

void redraw_row(int row) {
    guiObject_t* obj = GUI_GetScrollableObj(&objs().rows.scrollable, row, 0);
    if (obj) _GUI_Redraw(obj);
}

// A byte stepped as shown; a range below zero shows it negated.
const char* byte_field(u8* field, s32 min, s32 max, int dir) {
    // With the range -250..0 a stored 100 is shown as -100, and a step to -101 stores 101, so the
    // unsigned byte holds only the magnitude.
    const s32 sign = max > 0 ? 1 : -1;
    s32 v = sign * *field;
    if (STDMIX_Step(&v, min, max, dir)) *field = static_cast<u8>(sign * v);
    return ROW_Number(v);
}

const char* reverse_cb(guiObject_t* obj, int dir, void* data) {
    const char* text = STDMIX_ReverseCB(obj, dir, data);
    if (dir) _GUI_Redraw(&objs().title.header);  // the name shows the reverse
    return text;
}

void reverse_press(guiObject_t* obj, void* data) {
    // A nonzero direction is passed, 1 to set the reverse and -1 to clear it, so reverse_cb also
    // redraws the title.
    reverse_cb(obj, (limit().flags & CH_REVERSE) ? -1 : 1, data);
    _GUI_Redraw(obj);
}

const char* safety_cb(guiObject_t*, int dir, void*) {
    Limit& l = limit();
    const u8 old = l.safetysw;
    const char* text = ROW_Source(&l.safetysw, dir);
    if (l.safetysw != old) {
        // Without a source the safety value has no use, so it returns to 0 rather than reappearing
        // with the next source.
        if (!(l.safetysw & SRC_INDEX_MASK)) l.safetyval = 0;
        redraw_row(ROW_SAFEVAL);
    }
    return text;
}

void safety_press(guiObject_t* obj, void*) { ROW_SourceInvert(obj, &limit().safetysw); }

const char* safety_input(guiObject_t* obj, int src, int, void*) {
    ROW_SourcePick(obj, &limit().safetysw, src);
    redraw_row(ROW_SAFEVAL);
    return INPUT_SourceName(tempstring, limit().safetysw);
}

const char* safeval_cb(guiObject_t* obj, int dir, void*) {
    Limit& l = limit();
    const bool on = l.safetysw & SRC_INDEX_MASK;
    // Set on every call, so redrawing this row is enough to enable or disable it after the source
    // changes.
    GUI_TextSelectEnable(reinterpret_cast<guiTextSelect_t*>(obj), on);
    if (!on) return "0";
    s32 v = l.safetyval;
    if (STDMIX_Step(&v, -150, 150, dir)) l.safetyval = static_cast<s16>(v);
    return ROW_Number(v);
}

const char* min_cb(guiObject_t*, int dir, void*) { return byte_field(&limit().min, -250, 0, dir); }
const char* max_cb(guiObject_t*, int dir, void*) { return byte_field(&limit().max, 0, 250, dir); }
const char* speed_cb(guiObject_t*, int dir, void*) { return byte_field(&limit().speed, 0, 250, dir); }

const char* scale_pos_cb(guiObject_t*, int dir, void*) {
    const char* text = byte_field(&limit().servoscale, 1, 250, dir);
    if (dir && !limit().servoscale_neg) redraw_row(ROW_SCALE_NEG);  // it follows
    return text;
}

// 0 stands for the positive scale, and a negative scale set equal to it
// becomes 0 again.
const char* scale_neg_cb(guiObject_t*, int dir, void*) {
    Limit& l = limit();
    // With scales 100 and 0 this shows 100; a step to 101 stores 101, and a step back to 100
    // stores 0, so the row follows Scale+ again.
    const u8 shown = l.servoscale_neg ? l.servoscale_neg : l.servoscale;
    u8 v = shown;
    const char* text = byte_field(&v, 1, 250, dir);
    if (v != shown) l.servoscale_neg = v == l.servoscale ? 0 : v;
    return text;
}

// Entries must keep the order of the ROW_ constants, since redraw_row finds rows by those numbers.
constexpr RowDesc kRows[ROW_COUNT] = {
    {"Reverse", reverse_cb, reverse_press, nullptr, nullptr},
    {"Fail-safe", STDMIX_FailsafeCB, STDMIX_ToggleFailsafe, nullptr, nullptr},
    {"Safety", safety_cb, safety_press, safety_input, nullptr},
    {"Safe Val", safeval_cb, nullptr, nullptr, nullptr},
    {"Min Limit", min_cb, nullptr, nullptr, nullptr},
    {"Max Limit", max_cb, nullptr, nullptr, nullptr},
    {"Scale-", scale_neg_cb, nullptr, nullptr, nullptr},
    {"Scale+", scale_pos_cb, nullptr, nullptr, nullptr},
    {"Subtrim", STDMIX_SubtrimCB, nullptr, nullptr, nullptr},
    {"Speed", speed_cb, nullptr, nullptr, nullptr},
};

int row_cb(int absrow, int relrow, int y, void*) {
    rows_obj& o = objs().rows;
    // absrow picks the description, relrow the widget slot it is built in.
    ROW_Build(kRows[absrow], &o.label[relrow], &o.value[relrow], y,
              reinterpret_cast<void*>(static_cast<uintptr_t>(lp().channel)));
    return 1;
}

guiObject_t* obj_cb(int relrow, int, void*) { return &objs().rows.value[relrow].header; }

void revert_cb(guiObject_t*, const void*) {
    // The snapshot itself stays unchanged, so Revert can be used repeatedly.
    limit() = lp().origin_limit;
    GUI_RedrawAllObjects();
}
}  // namespace

void PAGE_EditLimitsInit(int page) {
    PAGE_SetModal(0);
    mixer_limit_page& s = lp();
    s.channel = static_cast<u8>(page);
    s.limit = MIXER_GetLimit(page);
    // Copied by value before any widget exists, so no edit can reach it.
    s.origin_limit = *s.limit;
    advlimit_obj& o = objs();
    void* ch = reinterpret_cast<void*>(static_cast<uintptr_t>(page));
    GUI_CreateLabelBox(&o.title, 0, 0, 15, 1, &Display.font[LABEL_STYLE_TITLE], MIXPAGE_ChannelNameCB, nullptr, ch);
    GUI_CreateButtonPlateText(&o.revert, 16, 0, 7, 1, &Display.font[LABEL_STYLE_BUTTON], nullptr, revert_cb, "Revert");
    GUI_CreateScrollable(&o.rows.scrollable, 0, 1, 24, 11, 1, ROW_COUNT, row_cb, obj_cb, nullptr, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.rows.scrollable, 0));
}
