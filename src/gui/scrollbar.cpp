// Scroll bars: a position among a list's items; on this display only a
// blank column.
#include "gui/gui.h"

#include "screen/text/lcd.h"

namespace {
// Draws a bar one column wide with a thumb placed by cur_pos, and asks for a redraw only when the
// position changes.
constexpr int kThumbLines = 6;
}

guiObject_t* GUI_CreateScrollbar(guiScrollbar_t* scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                 guiObject_t* parent, int (*press_cb)(guiObject_t*, u8, s8, void*), void* data) {
    guiObject_t* const obj = gui_create_object(&scrollbar->header, sizeof *scrollbar, Scrollbar, {x, y, 1, height}, 0);
    scrollbar->callback = press_cb;
    scrollbar->cb_data = data;
    scrollbar->parent = parent;
    scrollbar->num_items = num_items;
    scrollbar->cur_pos = 0;
    return obj;
}

void GUI_DrawScrollbar(guiObject_t* obj) {
    auto* scrollbar = reinterpret_cast<guiScrollbar_t*>(obj);
    // With a single item the division below would be by zero.
    if (scrollbar->num_items <= 1) return;
    const guiBox& box = obj->box;
    GUI_DrawBackground(box.x, box.y, box.width, box.height);
    LCD_DrawRect(box.x, box.y, box.width, box.height, Display.scrollbar.bg_color);
    // Position 0 puts the thumb at the top and the last one puts it flush with the bottom: height
    // 26, 11 items and cur_pos 5 give 20 * 5 / 10 = 10 lines below box.y.
    const int top = box.y + (static_cast<int>(box.height) - kThumbLines) * scrollbar->cur_pos / (scrollbar->num_items - 1);
    gui_blank(box.x, top, box.width, kThumbLines);
}

void GUI_SetScrollbar(guiScrollbar_t* scrollbar, u8 pos) {
    if (pos == scrollbar->cur_pos) return;
    scrollbar->cur_pos = pos;
    _GUI_Redraw(&scrollbar->header);
}
