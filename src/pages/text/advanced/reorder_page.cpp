// The reorder dialog: moves, copies, inserts and removes the items of a
// caller's list, and hands the list back only on Save.
#include <string.h>

#include "misc/misc.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
// Edits a list of item numbers in the caller's own array, which a 0 terminates.
// PAGE_ShowReorderList renumbers that array, fills the page state and pushes the page;
// PAGE_ReorderInit builds the widgets from that state, so it must be set first. The button and
// select callbacks change the array or the selection in place, then use the refresh helpers to
// keep the selection in view and redraw what changed. Save adds only the call of return_cb, as the
// array already holds the edits.
constexpr int kFirstLine = 2;

reorder_page& rp() { return pagemem.reorder_page; }
reorder_obj& objs() { return gui_objs.u.reorder; }

const char* item_name(unsigned pos) {
    const u8 item = rp().list[pos];
    // Numbers start at 1 and insert_cb hands out orig_count + 1. With 4 original items, 1 to 4 go
    // to text_cb and 5 reads "New".
    return item > rp().orig_count ? "New" : rp().text_cb(item);
}

// The list window follows the selected item; the lines of the positions
// from a to b (either way round) are redrawn, every line when the window
// moved.
void refresh(unsigned a, unsigned b) {
    const unsigned first = a < b ? a : b, last = a < b ? b : a;
    reorder_page& s = rp();
    const u8 top = s.top;
    if (s.selected < s.top) s.top = s.selected;
    // Scrolls just far enough: from top 0, selecting position REORDER_ROWS gives top 1 and puts
    // the selection on the last line.
    if (s.selected >= s.top + REORDER_ROWS) s.top = static_cast<u8>(s.selected - REORDER_ROWS + 1);
    for (unsigned i = 0; i < REORDER_ROWS; ++i) {
        const unsigned pos = s.top + i;
        if (s.top != top || (pos >= first && pos <= last)) _GUI_Redraw(&objs().item[i].header);
    }
}

// After the items changed: the lines from `first` on and both selectors.
void refresh_from(unsigned first) {
    refresh(first, NUM_DESTINATIONS);
    _GUI_Redraw(&objs().item_sel.header);
    _GUI_Redraw(&objs().copy_sel.header);
}

const char* line_cb(guiObject_t*, const void* data) {
    const unsigned pos = rp().top + static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    if (pos >= rp().count) return "";
    char name[24];
    // The copy keeps the name intact should text_cb have built it in tempstring, which the next
    // call overwrites.
    strlcpy(name, item_name(pos), sizeof name);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%c%2d %s", pos == rp().selected ? '>' : ' ', static_cast<int>(pos + 1),
                 name);
    return tempstring;
}

const char* step_pos(u8* pos, int dir, unsigned width) {
    u8 changed = 0;
    *pos = static_cast<u8>(ROW_Step(*pos, 0, rp().count - 1, dir, &changed));
    return ROW_Fit(item_name(*pos), width);
}

const char* item_cb(guiObject_t*, int dir, void*) {
    const u8 old = rp().selected;
    const char* name = step_pos(&rp().selected, dir, 10);
    if (rp().selected != old) refresh(old, rp().selected);
    return name;
}

const char* copy_cb(guiObject_t*, int dir, void*) { return step_pos(&rp().copy_from, dir, 9); }

void move(int dir) {
    reorder_page& s = rp();
    const int from = s.selected, to = from + dir;
    // At either end of the list the move is ignored; it does not wrap round.
    if (to < 0 || to >= s.count) return;
    const u8 item = s.list[to];
    s.list[to] = s.list[from];
    s.list[from] = item;
    s.selected = static_cast<u8>(to);
    refresh(from, to);
    _GUI_Redraw(&objs().copy_sel.header);  // its item may have moved
}

void up_cb(guiObject_t*, const void*) { move(-1); }
void down_cb(guiObject_t*, const void*) { move(1); }

void copy_to_cb(guiObject_t*, const void*) {
    // Overwrites, so duplicates are allowed: 1 2 3 with copy_from 0 and selected 2 becomes 1 2 1.
    rp().list[rp().selected] = rp().list[rp().copy_from];
    refresh_from(rp().selected);
}

void insert_cb(guiObject_t*, const void*) {
    reorder_page& s = rp();
    if (s.count >= s.max_allowed) return;
    const unsigned at = s.selected + 1u;
    // With count 4 and at 2, three bytes move up: the last two items and the 0.
    memmove(&s.list[at + 1], &s.list[at], s.count - at + 1u);  // with the terminating 0
    s.list[at] = static_cast<u8>(s.orig_count + 1);
    s.count++;
    s.selected = static_cast<u8>(at);
    // Starts one line early, because the line selected before must lose its '>' marker.
    refresh_from(at - 1);
}

void remove_cb(guiObject_t*, const void*) {
    reorder_page& s = rp();
    // One item must stay, or count - 1, the upper limit of both selectors, would have no valid
    // value.
    if (s.count <= 1) return;
    // With count 4 and selected 1, three bytes move down: two items and the 0.
    memmove(&s.list[s.selected], &s.list[s.selected + 1], s.count - s.selected);
    s.count--;
    if (s.selected >= s.count) s.selected = static_cast<u8>(s.count - 1);
    if (s.copy_from >= s.count) s.copy_from = static_cast<u8>(s.count - 1);
    refresh_from(s.selected);
}

void save_cb(guiObject_t*, const void*) {
    rp().return_cb(rp().list);
    PAGE_Pop();
}

void button(guiButton_t* b, u16 x, u16 y, u16 w, const char* text, void (*cb)(guiObject_t*, const void*)) {
    GUI_CreateButtonPlateText(b, x, y, w, 1, &Display.font[LABEL_STYLE_BUTTON], nullptr, cb, text);
}
}  // namespace

// The array needs room for the larger of count and max_allowed, plus the 0. Its previous contents
// are replaced by 1 to count.
void PAGE_ShowReorderList(u8* list, u8 count, u8 selected, u8 max_allowed, const char* (*text_cb)(u8 item),
                          void (*return_cb)(u8* list)) {
    reorder_page& s = rp();
    for (unsigned i = 0; i < count; ++i) list[i] = static_cast<u8>(i + 1);
    list[count] = 0;
    s = {list, text_cb, return_cb, count, count, max_allowed, static_cast<u8>(selected < count ? selected : 0), 0, 0};
    PAGE_PushByID(PAGEID_REORDER, 0);
}

void PAGE_ReorderInit(int) {
    PAGE_SetModal(0);
    reorder_obj& o = objs();
    const LabelDesc* textsel = &Display.font[LABEL_STYLE_TEXTSEL];
    // A select's brackets take the columns either side of its box.
    button(&o.up, 0, 0, 3, "Up", up_cb);
    button(&o.down, 3, 0, 3, "Dn", down_cb);
    GUI_CreateTextSelectPlate(&o.item_sel, 7, 0, 10, 1, textsel, nullptr, item_cb, nullptr);
    button(&o.save, 18, 0, 5, "Save", save_cb);
    GUI_CreateTextSelectPlate(&o.copy_sel, 1, 1, 9, 1, textsel, nullptr, copy_cb, nullptr);
    button(&o.copy, 11, 1, 8, "Copy To", copy_to_cb);
    // A max_allowed of 0 fixes the length of the list: items can still be moved and copied over,
    // but not added or removed.
    if (rp().max_allowed) {
        button(&o.insert, 19, 1, 2, "+", insert_cb);
        button(&o.remove, 21, 1, 2, "-", remove_cb);
    }
    for (int i = 0; i < REORDER_ROWS; ++i)
        GUI_CreateLabelBox(&o.item[i], 0, static_cast<u16>(kFirstLine + i), 15, 1, &Display.font[LABEL_STYLE_DEFAULT],
                           line_cb, nullptr, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    // Also scrolls: top starts at 0, and the selection passed in may lie below the window.
    refresh_from(0);
    GUI_SetSelected(&o.item_sel.header);
}
