// Labels and buttons, and the text routine they share with text selects: on
// this display the selection is a `]` in the first column, the text moved
// one column right.
#include "gui/gui.h"

#include <string.h>

#include "screen/text/lcd.h"

namespace {
// Creates, updates, draws and handles presses of labels and buttons, and prints text of one or
// more lines for them. A create call fills the record and keeps either a string callback or, in
// the same data pointer, the string itself. A draw call selects the font, fetches the string and
// passes it to GUI_DrawLabelHelper, which marks or clears and ends in gui_print. Touch calls hand
// the stored data pointer back to the page's callback.
const ImageMap image_map = {nullptr, 1, 1, 0, 0};

// Without strCallback, cb_data is itself the text. The pointer is kept and read when the label is
// drawn, so the string must outlive the label.
const char* label_text(guiLabel_t* label) {
    if (label->strCallback) return label->strCallback(&label->header, label->cb_data);
    return static_cast<const char*>(label->cb_data);
}

const char* button_text(guiButton_t* button) {
    if (button->strCallback) return button->strCallback(&button->header, button->cb_data);
    return static_cast<const char*>(button->cb_data);
}

// One zero dimension is enough to count as having no box; LABEL_UNDERLINE keeps its style whatever
// its size.
bool no_box(u16 width, u16 height, const LabelDesc& desc) {
    return (width == 0 || height == 0) && desc.style != LABEL_UNDERLINE;
}
}  // namespace

// Splits str at newlines and prints each piece from the same column x, moving y down by the font's
// zoom in between. A, two newlines and B print A at y and B at y + 2 * zoom: the empty middle
// piece only moves y.
void gui_print(u16 x, u16 y, const char* str) {
    for (;;) {
        const char* end = str;
        bool ascii = true;
        for (; *end && *end != '\n'; ++end) ascii = ascii && static_cast<u8>(*end) < 0x80;
        // Room for LCD_WIDTH characters of four bytes plus the terminator. The rest of a longer
        // piece is dropped, not wrapped, because the walk goes on from end.
        char line[4 * LCD_WIDTH + 1];
        size_t n = static_cast<size_t>(end - str);
        if (n > sizeof line - 1) n = sizeof line - 1;
        memcpy(line, str, n);
        line[n] = 0;
        // A single byte of 0x80 or more sends the whole piece down the multi-byte path.
        if (!ascii)
            LCD_PrintStringXY(x, y, line);  // multi-byte characters go one by one
        else if (n && x < LCD_WIDTH)
            lcd_show_string(line, y, static_cast<s8>(x), cur_str.color);
        if (!*end) return;
        str = end + 1;
        y = static_cast<u16>(y + cur_str.font.zoom);
    }
}

// Draws either the mark with the text behind it, or the text on a cleared background.
// LABEL_INVERTED is marked even when not selected, LABEL_FILL never is, other styles follow
// is_selected, and a null desc means no mark. The marked way returns before GUI_DrawBackground, so
// w and h matter only to the plain way.
void GUI_DrawLabelHelper(u16 x, u16 y, u16 w, u16 h, const char* str, const LabelDesc* desc, u8 is_selected) {
    u16 text_w, text_h, mark_w, mark_h;
    LCD_GetStringDimensions(str, &text_w, &text_h);
    LCD_GetCharDimensions(']', &mark_w, &mark_h);
    // The mark's width is added so that a box sized from its text also covers the shifted form: a
    // text 5 wide and a mark 1 wide clear 6 columns, and no last character stays behind after
    // deselection.
    text_w = static_cast<u16>(text_w + mark_w);
    if (w == 0) w = text_w;
    if (h == 0) h = text_h;
    const bool marked = desc && (desc->style == LABEL_INVERTED || (desc->style != LABEL_FILL && is_selected));
    if (marked) {
        LCD_PrintCharXY(x, y, ']');
        gui_print(static_cast<u16>(x + mark_w), y, str);
        return;
    }
    GUI_DrawBackground(x, y, w, h);
    gui_print(x, y, str);
}

guiObject_t* GUI_CreateLabelBox(guiLabel_t* label, u16 x, u16 y, u16 width, u16 height, const LabelDesc* desc,
                                const char* (*strCallback)(guiObject_t*, const void*),
                                void (*pressCallback)(guiObject_t*, s8, const void*), const void* data) {
    guiObject_t* const obj = gui_create_object(&label->header, sizeof *label, Label, {x, y, width, height},
                                               pressCallback ? OBJ_SELECTABLE : 0);
    label->desc = *desc;
    if (no_box(width, height, label->desc)) label->desc.style = LABEL_NO_BOX;
    // A desc without a font takes the label style's font, and if that is unset too, the default
    // style's. Only the label's own copy changes, not the caller's desc.
    if (!label->desc.font) label->desc.font = Display.font[LABEL_STYLE_LABEL].font;
    if (!label->desc.font) label->desc.font = Display.font[LABEL_STYLE_DEFAULT].font;
    label->strCallback = strCallback;
    label->pressCallback = pressCallback;
    label->cb_data = data;
    return obj;
}

void GUI_DrawLabel(guiObject_t* obj) {
    auto* label = reinterpret_cast<guiLabel_t*>(obj);
    gui_select_font(label->desc.font);
    const char* const str = label_text(label);
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, str, &label->desc,
                        obj == objSELECTED);
}

u8 GUI_TouchLabel(guiObject_t* obj, const touch*, s8 press_type) {
    auto* label = reinterpret_cast<guiLabel_t*>(obj);
    if (label->pressCallback) label->pressCallback(obj, press_type, label->cb_data);
    return 1;
}

// Compares before storing, so calling this again with an unchanged desc causes no redraw. The new
// desc is stored as given: the box and font fallbacks of GUI_CreateLabelBox are not applied again.
void GUI_SetLabelDesc(guiLabel_t* label, const LabelDesc* desc) {
    const LabelDesc& d = label->desc;
    const bool same = d.font == desc->font && d.style == desc->style && d.align == desc->align &&
                      d.font_color == desc->font_color && d.fill_color == desc->fill_color &&
                      d.outline_color == desc->outline_color;
    if (!same) _GUI_Redraw(&label->header);
    label->desc = *desc;
}

guiObject_t* GUI_CreateButton(guiButton_t* button, u16 x, u16 y, ButtonType type,
                              const char* (*strCallback)(guiObject_t*, const void*),
                              void (*CallBack)(guiObject_t*, const void*), const void* cb_data) {
    guiObject_t* const obj = gui_create_object(&button->header, sizeof *button, Button,
                                               {x, y, GUI_ButtonWidth(type), GUI_ButtonHeight(type)},
                                               OBJ_SELECTABLE | OBJ_TRANSPARENT);
    button->image = &image_map;
    button->desc.font = Display.font[LABEL_STYLE_DEFAULT].font;
    button->strCallback = strCallback;
    button->CallBack = CallBack;
    button->cb_data = cb_data;
    button->flags |= FLAG_ENABLE;
    return obj;
}

guiObject_t* GUI_CreateButtonPlateText(guiButton_t* button, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, const char* (*strCallback)(guiObject_t*, const void*),
                                       void (*CallBack)(guiObject_t*, const void*), const void* cb_data) {
    guiObject_t* const obj = GUI_CreateButton(button, x, y, BUTTON_GENERIC, strCallback, CallBack, cb_data);
    button->desc = *desc;
    // GUI_CreateButton sized the box from the 1 by 1 image_map; the plate's own size replaces that
    // here.
    obj->box.width = width;
    obj->box.height = height;
    return obj;
}

void GUI_DrawButton(guiObject_t* obj) {
    auto* button = reinterpret_cast<guiButton_t*>(obj);
    gui_select_font(button->desc.font);
    const char* const str = button_text(button);
    u16 text_w, text_h, mark_w, mark_h;
    LCD_GetStringDimensions(str, &text_w, &text_h);
    LCD_GetCharDimensions(']', &mark_w, &mark_h);
    // Selected, the text moves behind the mark and may run past the box:
    // the plain drawing clears as far.
    u16 w = obj->box.width, h = obj->box.height ? obj->box.height : text_h;
    // A box 4 wide with a text 5 wide and a mark 1 wide gets w = 6; a box 10 wide stays at 10.
    if (w < text_w + mark_w) w = static_cast<u16>(text_w + mark_w);
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, w, h, str, &button->desc, obj == objSELECTED);
}

// press_type is 0 for a press, 1 for a long press and -1 for the release. CallBack runs on
// release, also after a long press, since the long-press flag is not looked at here.
u8 GUI_TouchButton(guiObject_t* obj, int press_type) {
    auto* button = reinterpret_cast<guiButton_t*>(obj);
    if (press_type == 1) {
        button->flags |= FLAG_LONGPRESS;
        return 0;
    }
    if (press_type == 0) button->flags &= ~FLAG_LONGPRESS;
    _GUI_Redraw(objTOUCHED);
    if (press_type == -1 && button->CallBack) button->CallBack(obj, button->cb_data);
    return 1;
}

void GUI_ButtonEnable(guiObject_t* obj, u8 enable) {
    auto* button = reinterpret_cast<guiButton_t*>(obj);
    // Both sides are reduced to true or false, so any nonzero enable means on. Past this check the
    // states differ, and the toggle sets the wanted one.
    if (((button->flags & FLAG_ENABLE) != 0) == (enable != 0)) return;
    button->flags ^= FLAG_ENABLE;
    _GUI_Redraw(obj);
}

u16 GUI_ButtonWidth(ButtonType) { return image_map.width; }
u16 GUI_ButtonHeight(ButtonType) { return image_map.height; }
