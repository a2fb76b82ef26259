// Rectangles: a blank area a page may draw into through its callback.
#include "gui/gui.h"

#include "screen/text/lcd.h"

// Sets up a rectangle with no object flags and paints it as background or blank area, then
// outline, then whatever its callback draws.
guiObject_t* GUI_CreateRect(guiRect_t* rect, u16 x, u16 y, u16 width, u16 height, const LabelDesc* desc) {
    guiObject_t* const obj = gui_create_object(&rect->header, sizeof *rect, Rect, {x, y, width, height}, 0);
    rect->desc = *desc;
    return obj;
}

void GUI_DrawRect(guiObject_t* obj) {
    auto* rect = reinterpret_cast<guiRect_t*>(obj);
    const guiBox& box = obj->box;
    if (rect->desc.style == LABEL_TRANSPARENT) {
        GUI_DrawBackground(box.x, box.y, box.width, box.height);
    } else {
        gui_blank(box.x, box.y, box.width, box.height);
    }
    // An outline in the fill colour would not show, so it is left out unless the style is
    // transparent.
    if (rect->desc.style == LABEL_TRANSPARENT || rect->desc.fill_color != rect->desc.outline_color)
        LCD_DrawRect(box.x, box.y, box.width, box.height, rect->desc.outline_color);
    if (rect->CallBack) rect->CallBack(obj, rect->cbData);
}
