// Images: laid out like a picture, shown on this display as their blank box.
#include "gui/gui.h"

#include <string.h>

#include "misc/misc.h"
#include "screen/text/lcd.h"

namespace {
// The terminator is not part of the checksum. The null test is needed because strlen must not be
// given a null pointer.
u32 name_crc(const char* file) { return file ? Crc(file, static_cast<u32>(strlen(file))) : 0; }

// Clears the flag as well as setting it, because the same widget may be given an opaque file after
// a transparent one.
void set_transparent(guiImage_t* image) {
    if (LCD_ImageIsTransparent(image->file))
        image->header.flags |= OBJ_TRANSPARENT;
    else
        image->header.flags &= ~OBJ_TRANSPARENT;
}
}  // namespace

guiObject_t* GUI_CreateImageOffset(guiImage_t* image, u16 x, u16 y, u16 width, u16 height, u16 x_off, u16 y_off,
                                   const char* file, void (*CallBack)(guiObject_t*, s8, const void*),
                                   const void* cb_data) {
    // Creation clears the whole record, so the fields can be filled in only after this call.
    guiObject_t* const obj = gui_create_object(&image->header, sizeof *image, Image, {x, y, width, height},
                                               CallBack ? OBJ_SELECTABLE : 0);
    image->file = file;
    image->x_off = x_off;
    image->y_off = y_off;
    image->callback = CallBack;
    image->cb_data = cb_data;
    image->crc = name_crc(file);
    // Has to follow the assignment of file, which it reads from the record.
    set_transparent(image);
    return obj;
}

void GUI_DrawImage(guiObject_t* obj) {
    auto* image = reinterpret_cast<guiImage_t*>(obj);
    const guiBox& box = obj->box;
    // Clears one cell more on each side: an image at (5, 3) of 4 x 2 cells blanks 6 x 4 cells from
    // (4, 2). This must come before the picture is drawn, or it would wipe it.
    GUI_DrawBackground(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
    LCD_DrawWindowedImageFromFile(box.x, box.y, image->file, static_cast<s16>(box.width),
                                  static_cast<s16>(box.height), image->x_off, image->y_off);
    if (obj == objSELECTED) LCD_DrawRect(box.x, box.y, box.width, box.height, Display.select_color);
}

u8 GUI_TouchImage(guiObject_t* obj, const touch*, s8 press_type) {
    auto* image = reinterpret_cast<guiImage_t*>(obj);
    if (image->callback) image->callback(obj, press_type, image->cb_data);
    return 1;
}

// With replace set, the box takes the size of the new file; otherwise the box keeps its size and
// only the content changes.
void _GUI_ChangeImage(guiImage_t* image, const char* file, u16 x_off, u16 y_off, u8 replace) {
    const u32 crc = name_crc(file);
    // Nothing is drawn when nothing changed, so this can be called repeatedly at little cost. The
    // same name at another address counts as a change.
    if (file == image->file && crc == image->crc && x_off == image->x_off && y_off == image->y_off) return;
    guiBox& box = image->header.box;
    if (replace) {
        u16 w, h;
        LCD_ImageDimensions(file, &w, &h);
        // Blanks the strips the smaller picture will no longer cover, so it must run before the
        // box shrinks. Going from 10 x 4 to 6 x 3 clears 4 columns on the right and 1 row at the
        // bottom.
        if (w < box.width) GUI_DrawBackground(box.x + w, box.y, box.width - w, box.height);
        if (h < box.height) GUI_DrawBackground(box.x, box.y + h, box.width, box.height - h);
        box.width = w;
        box.height = h;
    }
    image->file = file;
    image->crc = crc;
    image->x_off = x_off;
    image->y_off = y_off;
    set_transparent(image);
    _GUI_Redraw(&image->header);
}

void GUI_ReplaceImage(guiImage_t* image, const char* file, u16 x_off, u16 y_off) {
    _GUI_ChangeImage(image, file, x_off, y_off, 1);
}
