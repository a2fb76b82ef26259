// Scrollable lists: a window of rows whose widgets the page builds on demand;
// selection moves row by row and column by column, and the window follows.
#include "gui/gui.h"

#include <string.h>

namespace {
// Keeps widgets only for the rows in the window, in a private list at head, and rebuilds them when
// the first row changes. Widget creation, drawing and removal work on the global objHEAD, so the
// code swaps the private list into it for the call and puts the main list back afterwards. A move
// finds the current widget's absolute row and column, asks for a neighbour, and lets
// create_scrollable_objs scroll if that row is outside the window. A rebuild removes the old
// children, so pointers to them go stale.
struct RowCol {
    int row, col;
};

bool candidate(const guiObject_t* obj) { return (obj->flags & (OBJ_SELECTABLE | OBJ_HIDDEN)) == OBJ_SELECTABLE; }

int row_lines(const guiScrollable_t* s, int absrow) {
    return s->row_height * (s->size_cb ? s->size_cb(absrow, s->cb_data) : 1);
}

int last_row_index(const guiScrollable_t* s) { return s->item_count > 0 ? s->item_count - 1 : 0; }

// The first row of the window that shows `target` and moves least.
int first_row_for(const guiScrollable_t* s, int target) {
    if (target > last_row_index(s)) target = last_row_index(s);
    if (target < 0) target = 0;
    if (target <= s->cur_row) return target;
    // Tries later first rows until target fits whole. With height 4, one-line rows and cur_row 0,
    // target 5 gives last = 3, then 4, then 5, so row 2 becomes the first. A row taller than the
    // window never fits and becomes the first row itself.
    for (int first = s->cur_row; first < target; ++first) {
        int lines = 0, last = first - 1;
        for (int i = first; i < s->item_count; ++i) {
            lines += row_lines(s, i);
            if (lines > s->header.box.height) break;
            last = i;
        }
        if (last >= target) return first;
    }
    return target;
}

guiObject_t* list_tail(void) {
    guiObject_t* tail = objHEAD;
    while (tail && tail->next) tail = tail->next;
    return tail;
}

// Needs objHEAD empty at the start, as create_scrollable_objs leaves it. The first widget that
// row_cb puts behind the old tail gets OBJ_ROW_START, the mark by which the searches below count
// rows.
void build_rows(guiScrollable_t* s) {
    const int bottom = s->header.box.y + s->header.box.height;
    int line = s->header.box.y, count = 0;
    for (int rel = 0, abs = s->cur_row; line < bottom && abs < s->item_count && rel < s->max_visible_rows;
         ++rel, ++abs) {
        guiObject_t* const tail = list_tail();
        s->row_cb(abs, rel, line, s->cb_data);
        guiObject_t* const start = tail ? tail->next : objHEAD;
        // A row that made no widget ends the window: nothing could carry its row mark.
        if (!start) break;
        start->flags |= OBJ_ROW_START;
        line += row_lines(s, abs);
        if (line > bottom) break;
        ++count;
    }
    s->visible_rows = s->selectable_rows = static_cast<u8>(count);
}

void update_scrollbar(guiScrollable_t* s) {
    guiObject_t* const bar = &s->scrollbar.header;
    if (s->visible_rows >= s->item_count) {
        GUI_SetHidden(bar, 1);
        return;
    }
    GUI_SetHidden(bar, 0);
    // Between the ends the bar shows the window's middle row: 20 items, 5 visible and cur_row 7
    // give 9. The first window gives 0 and the last one 19, so the bar reaches both ends.
    u8 pos = static_cast<u8>(s->cur_row + s->visible_rows / 2);
    if (s->cur_row == 0) pos = 0;
    else if (s->cur_row + s->visible_rows >= s->item_count) pos = static_cast<u8>(s->item_count - 1);
    GUI_SetScrollbar(&s->scrollbar, pos);
}

// `row` >= 0: a row that must become visible; -n: row n is the first row.
void create_scrollable_objs(guiScrollable_t* s, int row) {
    const int first = row < 0 ? -row : first_row_for(s, row);
    // The rows are already built from this first row, so the widgets stay and pointers to them
    // remain valid.
    if (s->head && first == s->cur_row) return;
    s->cur_row = static_cast<u8>(first);
    GUI_RemoveScrollableObjs(&s->header);
    guiObject_t* const main_head = objHEAD;
    objHEAD = nullptr;
    build_rows(s);
    s->head = objHEAD;
    objHEAD = main_head;
    // The selection code tells a list's child from a main-list widget by this flag.
    for (guiObject_t* obj = s->head; obj; obj = obj->next) obj->flags |= OBJ_SCROLLABLE;
    update_scrollbar(s);
}

bool has_selectable(const guiScrollable_t* s) {
    for (const guiObject_t* obj = s->head; obj; obj = obj->next)
        if (candidate(obj)) return true;
    return false;
}

// The selectable child at an absolute row and column (-1: the row's last).
guiObject_t* get_selectable_obj(guiScrollable_t* s, int row, int col) {
    // Starts one short because the first widget carries OBJ_ROW_START and raises r to cur_row. A
    // col of -1 never equals c, so the walk runs through the row and last holds the answer.
    int r = s->cur_row - 1, c = 0;
    guiObject_t* last = nullptr;
    for (guiObject_t* obj = s->head; obj; obj = obj->next) {
        if (obj->flags & OBJ_ROW_START) ++r;
        if (r > row) break;
        if (r != row || !candidate(obj)) continue;
        if (c++ == col) return obj;
        last = obj;
    }
    return col < 0 ? last : nullptr;
}

// The column is the number of selectable widgets before target in its row. A target that is not in
// the list gives row -1, which set_selected_abs_row_col answers with null.
RowCol get_obj_abs_row_col(guiScrollable_t* s, guiObject_t* target) {
    int r = s->cur_row - 1, c = 0;
    for (guiObject_t* obj = s->head; obj; obj = obj->next) {
        if (obj->flags & OBJ_ROW_START) {
            ++r;
            c = 0;
        }
        if (obj == target) return {r, c};
        if (candidate(obj)) ++c;
    }
    return {-1, 0};
}

bool in_window(const guiScrollable_t* s, int row) { return row >= s->cur_row && row < s->cur_row + s->visible_rows; }

// A negative column means the row before `row`, at its last selectable widget.
guiObject_t* set_selected_abs_row_col(guiScrollable_t* s, int row, int col) {
    if (col < 0) {
        --row;
        col = -1;
    }
    // Null here means that the move leaves the list at its top or bottom.
    if (row < 0 || row >= s->item_count) return nullptr;
    if (in_window(s, row)) {
        guiObject_t* const obj = get_selectable_obj(s, row, col);
        if (obj) return obj;
        // The row lacks this column, so the next row is tried: a step right of the last widget in
        // row 3 becomes row 4, column 0.
        ++row;
        col = 0;
        if (row >= s->item_count) return nullptr;
    }
    create_scrollable_objs(s, row);
    return get_selectable_obj(s, row, col);
}
}  // namespace

guiObject_t* GUI_CreateScrollable(guiScrollable_t* scrollable, u16 x, u16 y, u16 width, u16 height, u16 row_height,
                                  u8 item_count, int (*row_cb)(int absrow, int relrow, int y, void* data),
                                  guiObject_t* (*getobj_cb)(int relrow, int col, void* data),
                                  int (*size_cb)(int absrow, void* data), void* data) {
    guiScrollable_t* const s = scrollable;
    guiObject_t* const obj = gui_create_object(&s->header, sizeof *s, Scrollable,
                                               {x, y, static_cast<u16>(width - 1), height}, OBJ_SELECTABLE);
    s->row_height = row_height;
    s->row_cb = row_cb;
    s->getobj_cb = getobj_cb;
    s->size_cb = size_cb;
    s->cb_data = data;
    s->item_count = item_count;
    // Rounds to the nearest row count: height 7 and row_height 2 give 4, so a half-visible bottom
    // row is built too.
    const unsigned fit = row_height ? (height + row_height / 2u) / row_height : 0;
    s->max_visible_rows = static_cast<u8>(fit < item_count ? fit : item_count);
    GUI_CreateScrollbar(&s->scrollbar, static_cast<u16>(x + width - 1), y, height, item_count, obj, nullptr, s);
    // Calls row_cb at once, so whatever data points to must be ready before this function is
    // called, and the fields and the scroll bar must be set by now.
    create_scrollable_objs(s, 0);
    if (!has_selectable(s)) objSELECTED = obj;
    return obj;
}

void GUI_DrawScrollable(guiObject_t* obj) {
    guiObject_t* const main_head = objHEAD;
    objHEAD = reinterpret_cast<guiScrollable_t*>(obj)->head;
    GUI_DrawObjects();
    objHEAD = main_head;
}

void GUI_RemoveScrollableObjs(guiObject_t* obj) {
    auto* s = reinterpret_cast<guiScrollable_t*>(obj);
    // Nothing to take off the screen: no full redraw (an empty list's keys).
    if (!s->head) return;
    guiObject_t* const main_head = objHEAD;
    objHEAD = s->head;
    GUI_RemoveAllObjects();
    s->head = nullptr;
    objHEAD = main_head;
}

// Searches from objHEAD, so the main list must be in place there, not a list's children.
guiScrollable_t* GUI_FindScrollableParent(guiObject_t* obj) {
    for (guiObject_t* o = objHEAD; o; o = o->next) {
        if (o->Type != Scrollable) continue;
        auto* s = reinterpret_cast<guiScrollable_t*>(o);
        for (guiObject_t* child = s->head; child; child = child->next)
            if (child == obj) return s;
    }
    return nullptr;
}

guiObject_t* GUI_ScrollableGetNextSelectable(guiScrollable_t* scrollable, guiObject_t* obj) {
    if (obj) {
        const RowCol at = get_obj_abs_row_col(scrollable, obj);
        return set_selected_abs_row_col(scrollable, at.row, at.col + 1);
    }
    if (has_selectable(scrollable)) return set_selected_abs_row_col(scrollable, 0, 0);
    // Nothing can be selected, so the step only scrolls until the row just below the window comes
    // into view.
    create_scrollable_objs(scrollable, scrollable->cur_row + scrollable->visible_rows);
    return nullptr;
}

guiObject_t* GUI_ScrollableGetPrevSelectable(guiScrollable_t* scrollable, guiObject_t* obj) {
    if (obj) {
        const RowCol at = get_obj_abs_row_col(scrollable, obj);
        return set_selected_abs_row_col(scrollable, at.row, at.col - 1);
    }
    // Column -1 of row item_count means the last selectable widget of the last row.
    if (has_selectable(scrollable)) return set_selected_abs_row_col(scrollable, scrollable->item_count, -1);
    create_scrollable_objs(scrollable, scrollable->cur_row > 0 ? scrollable->cur_row - 1 : 0);
    return nullptr;
}

guiObject_t* GUI_ShowScrollableRowCol(guiScrollable_t* scrollable, int absrow, int col) {
    return set_selected_abs_row_col(scrollable, absrow, col);
}

// row_idx holds the first row in bits 8 to 15 and, in the low byte, an index among the window's
// selectable widgets: 0x0302 is first row 3 and the third such widget. If there are fewer, the
// last one is returned.
guiObject_t* GUI_ShowScrollableRowOffset(guiScrollable_t* scrollable, int row_idx) {
    // The list may have shrunk since the position was saved.
    int first = (row_idx >> 8) & 0xff;
    if (first > last_row_index(scrollable)) first = last_row_index(scrollable);
    create_scrollable_objs(scrollable, -first);
    const int wanted = row_idx & 0xff;
    int rows = 0, index = 0;
    guiObject_t* last = nullptr;
    for (guiObject_t* obj = scrollable->head; obj; obj = obj->next) {
        // Stops before a cut-off bottom row, which selectable_rows does not count.
        if ((obj->flags & OBJ_ROW_START) && ++rows > scrollable->selectable_rows) break;
        if (!candidate(obj)) continue;
        if (index++ == wanted) return obj;
        last = obj;
    }
    return last;
}

// Makes the value GUI_ShowScrollableRowOffset takes: cur_row 3 with two selectable widgets before
// obj gives 0x0302. An obj not in the list gives index 0.
int GUI_ScrollableGetObjRowOffset(guiScrollable_t* scrollable, guiObject_t* obj) {
    int index = 0;
    for (guiObject_t* o = scrollable->head; o; o = o->next) {
        if (o == obj) return scrollable->cur_row << 8 | index;
        if (candidate(o)) ++index;
    }
    return scrollable->cur_row << 8;
}

guiObject_t* GUI_GetScrollableObj(guiScrollable_t* scrollable, int row, int col) {
    // Rows outside the window have no widgets, so the callback is asked only for visible ones, by
    // their row relative to the window.
    if (!scrollable->getobj_cb || !in_window(scrollable, row)) return nullptr;
    return scrollable->getobj_cb(row - scrollable->cur_row, col, scrollable->cb_data);
}

int GUI_ScrollableCurrentRow(guiScrollable_t* scrollable) { return scrollable->cur_row; }
int GUI_ScrollableVisibleRows(guiScrollable_t* scrollable) { return scrollable->visible_rows; }
