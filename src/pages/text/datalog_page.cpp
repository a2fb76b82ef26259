// The data-log setup: the log switch, reset, rate, and the items logged,
// with the bytes left in the log file on the first line.
#include <string.h>

#include "config/model.h"
#include "datalog.h"
#include "inputs.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"

namespace {
// Builds a scrolling list of four fixed rows followed by one On/Off row per log item, and edits
// Model.datalog through it. row_cb turns a list row into an item number with item_of and passes
// that number as the widget's data, so the item callbacks never deal with rows. Changes to the
// item selection are refused while the log switch is on. PAGE_DatalogEvent keeps the byte count on
// the first line current.
enum Row : u8 { ROW_ENABLE, ROW_RESET, ROW_RATE, ROW_SELECT, ROW_ITEMS };
u8 seltype;  // the Select row: 0 None, 1 All
// Not reset by PAGE_DatalogInit, so the list is handed the same variable, with its last value,
// each time the page opens.
u16 current_selected;
// The count at the last redraw made by PAGE_DatalogEvent.
s32 remaining;
// In seconds, not milliseconds.
u32 next_update;

// The log item row r shows: timers and the first n telemetry items, then
// the inputs, channels, trainer channels and GPS values.
unsigned item_of(int r) {
    const int n = TELEMETRY_GetNumTelemSrc();
    const int k = r - ROW_ITEMS;
    // Item numbers leave a gap for telemetry items the current protocol lacks, and the later rows
    // jump over it. With n = 10, row r shows item r + 22 there, which is k + 26.
    return static_cast<unsigned>(k < n + DLOG_TELEMETRY ? k : r + 32 - n);
}

// One bit per item, lowest bit first: item 13 is bit 5 of byte 1.
bool selected(unsigned item) { return Model.datalog.source[item / 8] & (1u << (item % 8)); }
bool logging(void) { return MIXER_SourceAsBoolean(Model.datalog.enable); }

const char* remaining_cb(guiObject_t*, const void*) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d bytes left", static_cast<int>(DATALOG_Remaining()));
    return tempstring;
}

const char* enable_cb(guiObject_t*, int dir, void*) {
    u8 changed = 0;
    Model.datalog.enable = static_cast<u8>(INPUT_SelectSource(Model.datalog.enable, dir, &changed));
    if (changed) DATALOG_UpdateState();
    return INPUT_SourceName(tempstring, Model.datalog.enable);
}

// Takes the source from an input the user moved, where enable_cb steps through the sources by dir.
const char* enable_moved_cb(guiObject_t*, int src, int, void*) {
    u8 changed = 0;
    Model.datalog.enable = static_cast<u8>(INPUT_SelectInput(Model.datalog.enable, src, &changed));
    if (changed) DATALOG_UpdateState();
    return INPUT_SourceName(tempstring, Model.datalog.enable);
}

const char* reset_text(guiObject_t*, const void*) { return "Reset"; }
void reset_cb(guiObject_t*, const void*) {
    DATALOG_Reset();
    // remaining_cb asks for the count afresh, so the redraw shows the state after the reset.
    _GUI_Redraw(&gui_objs.u.datalog.remaining.header);
}

const char* rate_cb(guiObject_t*, int dir, void*) {
    u8 changed = 0;
    Model.datalog.rate = static_cast<u8>(GUI_TextSelectHelper(Model.datalog.rate, 0, DLOG_RATE_LAST - 1,
                                                              static_cast<s8>(dir), 1, 1, &changed));
    return DATALOG_RateString(Model.datalog.rate);
}

const char* select_cb(guiObject_t*, int dir, void*) {
    // Only picks the word; the items stay as they are until apply_select_cb runs.
    seltype = static_cast<u8>(GUI_TextSelectHelper(seltype, 0, 1, static_cast<s8>(dir), 1, 1, nullptr));
    return seltype ? "All" : "None";
}

void apply_select_cb(guiObject_t*, void*) {
    if (logging()) return;
    // Works on the whole bit array, so "All" also sets the bits of item numbers that have no row.
    memset(Model.datalog.source, seltype ? 0xFF : 0, sizeof Model.datalog.source);
    DATALOG_UpdateState();
    for (auto& w : gui_objs.u.datalog.col2) _GUI_Redraw(&w.header);
}

const char* item_text(guiObject_t*, const void* data) { return selected(static_cast<unsigned>(reinterpret_cast<uintptr_t>(data))) ? "On" : "Off"; }

// The data is the item number. A click while logging changes nothing and needs no redraw.
void toggle_cb(guiObject_t* obj, const void* data) {
    if (logging()) return;
    const unsigned item = static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    DATALOG_ApplyMask(item, !selected(item));
    _GUI_Redraw(obj);
}

const char* item_label_cb(guiObject_t*, const void* data) {
    return DATALOG_Source(tempstring, static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)));
}

int row_cb(int absrow, int relrow, int y, void*) {
    datalog_obj& o = gui_objs.u.datalog;
    const u16 row = static_cast<u16>(y);
    const LabelDesc* label = &Display.font[LABEL_STYLE_LABEL];
    const LabelDesc* textsel = &Display.font[LABEL_STYLE_TEXTSEL];
    const LabelDesc* button = &Display.font[LABEL_STYLE_BUTTON];
    static const char* const kLabels[ROW_ITEMS] = {"Enable", "", "Rate", "Select"};
    void* item = nullptr;
    if (absrow >= ROW_ITEMS) item = reinterpret_cast<void*>(static_cast<uintptr_t>(item_of(absrow)));
    // Without a callback the data is the label text itself; for item rows it is the number that
    // item_label_cb turns into a name.
    GUI_CreateLabelBox(&o.label[relrow], 0, row, 12, 1, label, absrow >= ROW_ITEMS ? item_label_cb : nullptr, nullptr,
                       absrow >= ROW_ITEMS ? item : kLabels[absrow]);
    // relrow picks the widget slot on the screen and absrow decides what it becomes, so one slot
    // holds different kinds of widget as the list scrolls.
    switch (absrow) {
    case ROW_ENABLE:
        GUI_CreateTextSourcePlate(&o.col2[relrow].ts, 12, row, 9, 1, textsel, nullptr, enable_cb, enable_moved_cb,
                                  nullptr);
        break;
    case ROW_RESET: GUI_CreateButtonPlateText(&o.col2[relrow].but, 12, row, 9, 1, button, reset_text, reset_cb, nullptr); break;
    case ROW_RATE: GUI_CreateTextSelectPlate(&o.col2[relrow].ts, 12, row, 9, 1, textsel, nullptr, rate_cb, nullptr); break;
    case ROW_SELECT:
        GUI_CreateTextSelectPlate(&o.col2[relrow].ts, 12, row, 9, 1, textsel, apply_select_cb, select_cb, nullptr);
        break;
    default: GUI_CreateButtonPlateText(&o.col2[relrow].but, 12, row, 9, 1, button, item_text, toggle_cb, item); break;
    }
    return 1;
}

guiObject_t* obj_cb(int relrow, int, void*) { return &gui_objs.u.datalog.col2[relrow].header; }
}  // namespace

void PAGE_DatalogInit(int) {
    // The Select row starts at None whatever items are on; it does not reflect the current
    // selection.
    seltype = 0;
    datalog_obj& o = gui_objs.u.datalog;
    GUI_CreateLabelBox(&o.remaining, 0, 0, 24, 1, &Display.font[LABEL_STYLE_TITLE], remaining_cb, nullptr, nullptr);
    const int n = TELEMETRY_GetNumTelemSrc();
    // Four fixed rows and n + 67 items. The count must match item_of: the last row, n + 70, gives
    // item 102 for any n.
    ROW_CreateList(&o.scrollable, n + 71, row_cb, obj_cb, nullptr, &current_selected);
}

void PAGE_DatalogEvent(void) {
    const u32 t = CLOCK_getms() / 1000;
    // After a redraw at second 100 the next check comes at second 106.
    if (next_update >= t) return;
    const s32 left = DATALOG_Remaining();
    // Returns without moving next_update, so an unchanged count is checked again on the next call
    // and a change shows at once.
    if (left == remaining) return;
    remaining = left;
    next_update = t + 5;
    _GUI_Redraw(&gui_objs.u.datalog.remaining.header);
}
