// The timer page: one model timer on screen at a time (rows a screen high),
// its type, start/stop and reset sources and start value.
#include "config/model.h"
#include "inputs.h"
#include "misc/printf.h"
#include "mixer_standard.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "timer.h"

namespace {
// Shows one timer per list row and edits Model.timer in place; the row index is the timer index
// and travels as the widgets' data pointer. There is a single set of widgets in gui_objs.u.timer,
// which row_cb fills for the row being built. Changing the type, a source, its inversion or the
// start value also calls TIMER_Reset, so the timer does not run on with old settings. A new type
// additionally goes through update_visibility, which decides which of the widgets are seen.
constexpr int kRowLines = 11;
u16 current_selected;

unsigned timer_of(const void* data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

bool countdown(TimerType t) { return t == TIMER_COUNTDOWN || t == TIMER_COUNTDOWN_PROP; }
bool proportional(TimerType t) { return t == TIMER_STOPWATCH_PROP || t == TIMER_COUNTDOWN_PROP; }
bool standard_heli(void) { return Model.mixer_mode == MIXER_STANDARD && Model.type == MODELTYPE_HELI; }

// Hides the widgets that the type has no use for. The reset button and the reset source share a
// line, and perm and reset_sw exclude each other, so they are not shown together.
void update_visibility(unsigned i) {
    timer_obj& o = gui_objs.u.timer;
    const TimerType t = Model.timer[i].type;
    const u8 start = countdown(t), perm = t == TIMER_PERMANENT;
    const u8 reset_sw = !perm && Model.mixer_mode != MIXER_STANDARD;
    GUI_SetHidden(&o.startlbl.header, !start);
    GUI_SetHidden(&o.start.header, !start);
    GUI_SetHidden(&o.resetlbl.header, !reset_sw);
    GUI_SetHidden(&o.resetsrc.header, !reset_sw);
    GUI_SetHidden(&o.resetpermlbl.header, !perm);
    GUI_SetHidden(&o.resetperm.header, !perm);
    // The label reads "Control" or "Switch" depending on the type, so it has to be drawn again
    // after a type change.
    _GUI_Redraw(&o.switchlbl.header);
}

const char* type_cb(guiObject_t*, int dir, void* data) {
    const unsigned i = timer_of(data);
    u8 changed = 0;
    // TIMER_LAST is allowed here as one extra stop past the real types. It must be turned into
    // TIMER_STOPWATCH before the value is stored or named below.
    int v = GUI_TextSelectHelper(Model.timer[i].type, 0, TIMER_LAST, static_cast<s8>(dir), 1, 1, &changed);
    if (v == TIMER_LAST) v = TIMER_STOPWATCH;  // stepping up wraps, stepping down stops
    if (changed) {
        Model.timer[i].type = static_cast<TimerType>(v);
        TIMER_Reset(i);
        update_visibility(i);
    }
    return TIMER_TypeName(static_cast<unsigned>(v));
}

// One rule for the start/stop and the reset source.
const char* source_text(guiTextSelect_t* select, u8* field, unsigned i, int dir, int moved) {
    u8 changed = 0;
    // Here the only choices are the throttle channel and none, so a step in either direction
    // toggles between them and keeps the invert bit. A moved input is ignored.
    if (standard_heli()) {
        const u8 throttle = static_cast<u8>(SRC_CHANNEL_FIRST + mapped_std_channels.throttle);
        if (dir) {
            *field = static_cast<u8>((*field & SRC_INDEX_MASK) ? (*field & SRC_INVERT) : (*field & SRC_INVERT) | throttle);
            changed = 1;
        }
    } else if (moved) {
        *field = static_cast<u8>(INPUT_SelectInput(*field, moved, &changed));
    } else if (dir) {
        *field = static_cast<u8>(INPUT_SelectSource(*field, dir, &changed));
    }
    if (changed) TIMER_Reset(i);
    // Pressing inverts the source, which makes sense only when there is one. The mask leaves out
    // the invert bit, so a field holding nothing but that bit counts as none.
    GUI_TextSelectEnablePress(select, (*field & SRC_INDEX_MASK) != 0);
    return INPUT_SourceName(tempstring, *field);
}

const char* src_cb(guiObject_t*, int dir, void* data) {
    const unsigned i = timer_of(data);
    return source_text(&gui_objs.u.timer.src, &Model.timer[i].src, i, dir, 0);
}
// The input that was moved arrives as src and is passed on as moved, with dir 0, so source_text
// selects it directly instead of stepping.
const char* src_input_cb(guiObject_t*, int src, int, void* data) {
    const unsigned i = timer_of(data);
    return source_text(&gui_objs.u.timer.src, &Model.timer[i].src, i, 0, src);
}
const char* resetsrc_cb(guiObject_t*, int dir, void* data) {
    const unsigned i = timer_of(data);
    return source_text(&gui_objs.u.timer.resetsrc, &Model.timer[i].resetsrc, i, dir, 0);
}
const char* resetsrc_input_cb(guiObject_t*, int src, int, void* data) {
    const unsigned i = timer_of(data);
    return source_text(&gui_objs.u.timer.resetsrc, &Model.timer[i].resetsrc, i, 0, src);
}

void invert_field(guiObject_t* obj, u8* field, unsigned i) {
    *field ^= SRC_INVERT;
    TIMER_Reset(i);
    _GUI_Redraw(obj);
}
void toggle_src_cb(guiObject_t* obj, void* data) { invert_field(obj, &Model.timer[timer_of(data)].src, timer_of(data)); }
void toggle_resetsrc_cb(guiObject_t* obj, void* data) {
    invert_field(obj, &Model.timer[timer_of(data)].resetsrc, timer_of(data));
}

const char* start_cb(guiObject_t*, int dir, void* data) {
    const unsigned i = timer_of(data);
    u8 changed = 0;
    // The start value is in seconds, from 0 to 5940, which is 99:00, in steps of 5 or 30.
    const s32 v = GUI_TextSelectHelper(Model.timer[i].timer, 0, 5940, static_cast<s8>(dir), 5, 30, &changed);
    if (changed) {
        Model.timer[i].timer = static_cast<u16>(v);
        TIMER_Reset(i);
    }
    // TIMER_SetString takes milliseconds, hence the factor; the largest value, 5940000, fits an
    // s32. perm_cb passes val without a factor, as that is in milliseconds already.
    TIMER_SetString(pagemem.u.timer_page.timer, v * 1000);
    return pagemem.u.timer_page.timer;
}

const char* perm_cb(guiObject_t*, const void* data) {
    TIMER_SetString(tempstring, static_cast<s32>(Model.timer[timer_of(data)].val));
    return tempstring;
}
void perm_press_cb(guiObject_t* obj, const void* data) { PAGE_ShowResetPermTimerDialog(obj, const_cast<void*>(data)); }

const char* name_cb(guiObject_t*, const void* data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Timer%d", static_cast<int>(timer_of(data)) + 1);
    return tempstring;
}
const char* switchlbl_cb(guiObject_t*, const void* data) {
    return proportional(Model.timer[timer_of(data)].type) ? "Control" : "Switch";
}

int row_cb(int absrow, int, int y, void*) {
    timer_obj& o = gui_objs.u.timer;
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    const LabelDesc* label = &Display.font[LABEL_STYLE_LABEL];
    const LabelDesc* textsel = &Display.font[LABEL_STYLE_TEXTSEL];
    const u16 y0 = static_cast<u16>(y);
    GUI_CreateLabelBox(&o.name, 0, y0, 10, 1, label, name_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&o.type, 11, y0, 11, 1, textsel, nullptr, type_cb, data);
    GUI_CreateLabelBox(&o.switchlbl, 0, y0 + 1, 10, 1, label, switchlbl_cb, nullptr, data);
    GUI_CreateTextSourcePlate(&o.src, 11, y0 + 1, 11, 1, textsel, toggle_src_cb, src_cb, src_input_cb, data);
    GUI_CreateLabelBox(&o.resetpermlbl, 0, y0 + 2, 10, 1, label, nullptr, nullptr, "Reset");
    GUI_CreateButtonPlateText(&o.resetperm, 12, y0 + 2, 8, 1, &Display.font[LABEL_STYLE_BUTTON], perm_cb,
                              perm_press_cb, data);
    const bool advanced = Model.mixer_mode != MIXER_STANDARD;
    // In standard mode the reset source is not built, and update_visibility keeps it hidden there
    // as well, so both tests of mixer_mode have to agree.
    if (advanced) {
        GUI_CreateLabelBox(&o.resetlbl, 0, y0 + 2, 10, 1, label, nullptr, nullptr, "Reset sw");
        GUI_CreateTextSourcePlate(&o.resetsrc, 11, y0 + 2, 11, 1, textsel, toggle_resetsrc_cb, resetsrc_cb,
                                  resetsrc_input_cb, data);
    }
    // Without the reset source, Start moves up to the line of the permanent timer's reset button.
    // They do not collide, since Start shows for countdown types only and the button for
    // TIMER_PERMANENT only.
    const u16 start_y = static_cast<u16>(y0 + (advanced ? 3 : 2));
    GUI_CreateLabelBox(&o.startlbl, 0, start_y, 10, 1, label, nullptr, nullptr, "Start");
    GUI_CreateTextSelectPlate(&o.start, 11, start_y, 11, 1, textsel, nullptr, start_cb, data);
    // Comes after the widgets are created, so that the hiding applies to the ones just built for
    // this row.
    update_visibility(static_cast<unsigned>(absrow));
    // The five are type, source, permanent reset, reset source and start; standard mode lacks the
    // reset source. A selectable widget added above must be counted here too.
    return advanced ? 5 : 4;  // the selects and the button, hidden ones included
}
}  // namespace

void PAGE_TimerInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TIMER));
    guiScrollable_t* list = &gui_objs.u.timer.scrollable;
    GUI_CreateScrollable(list, 0, 1, 24, 11, kRowLines, NUM_TIMERS, row_cb, nullptr, nullptr, nullptr);
    PAGE_SetScrollable(list, &current_selected);
}

void PAGE_TimerEvent(void) {}
