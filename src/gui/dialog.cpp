// Dialogs: a framed text with up to two buttons that takes the keys from the
// page until it closes, then reports the choice and restores the selection.
#include "gui/gui.h"

#include <string.h>

#include "screen/text/lcd.h"

namespace {
const char* ok_text(guiObject_t*, const void*) { return "Ok"; }
const char* cancel_text(guiObject_t*, const void*) { return "Cancel"; }
// The data is the dialog itself, handed over by add_button; the cast only removes the const that
// the button callback type adds.
void ok_cb(guiObject_t*, const void* data) { DialogClose(static_cast<guiObject_t*>(const_cast<void*>(data)), 1); }
void cancel_cb(guiObject_t*, const void* data) { DialogClose(static_cast<guiObject_t*>(const_cast<void*>(data)), 0); }

// Zero or negative when x is at or past the right edge, so callers must cope with that: draw_frame
// tests for it and gui_blank returns.
int clipped_width(int x, int w) { return x + w > static_cast<int>(LCD_WIDTH) ? static_cast<int>(LCD_WIDTH) - x : w; }

// One line of the frame: `end`, then `fill` across, then `end`.
void frame_line(int x, int y, int w, char end, char fill) {
    // Room for a full screen line and its terminator; w must be from 1 to LCD_WIDTH, which
    // draw_frame ensures.
    char line[LCD_WIDTH + 1];
    memset(line, fill, static_cast<size_t>(w));
    line[0] = line[w - 1] = end;
    line[w] = 0;
    lcd_show_string(line, static_cast<unsigned>(y), static_cast<s8>(x), cur_str.color);
}

// The side lines also blank the inside, so the frame has to be drawn before the text.
void draw_frame(const guiDialog_t* dialog) {
    const guiBox& box = dialog->header.box;
    const int w = clipped_width(box.x, box.width);
    if (w < 2 || box.height < 2) return;
    gui_select_font(0);
    frame_line(box.x, box.y, w, ' ', '-');
    for (int y = box.y + 1; y < box.y + box.height - 1; ++y) frame_line(box.x, y, w, 'l', ' ');
    frame_line(box.x, box.y + box.height - 1, w, ' ', '-');
}

// Without a string callback, cbData is the text itself; DialogClose then passes null to the close
// callback instead.
const char* dialog_text(guiDialog_t* dialog) {
    if (dialog->string_cb) return dialog->string_cb(&dialog->header, dialog->cbData);
    return static_cast<const char*>(dialog->cbData);
}

guiObject_t* add_button(guiDialog_t* dialog, guiButton_t* button, int x, bool ok) {
    const u16 line = static_cast<u16>(dialog->header.box.y + dialog->header.box.height - 2);
    guiObject_t* const obj = GUI_CreateButton(button, static_cast<u16>(x), line, BUTTON_GENERIC,
                                              ok ? ok_text : cancel_text, ok ? ok_cb : cancel_cb, dialog);
    // The buttons sit inside the frame: they share the dialog text's font.
    button->desc.font = Display.font[LABEL_STYLE_DIALOGBODY].font;
    return obj;
}
}  // namespace

guiObject_t* GUI_CreateDialog(guiDialog_t* dialog, u16 x, u16 y, u16 width, u16 height, const char* title,
                              const char* (*string_cb)(guiObject_t* obj, void* data),
                              void (*CallBack)(u8 state, void* data), DialogType dgType, void* data) {
    // The dialog is linked before its buttons, so they follow it in the list. Drawing from the
    // modal object reaches them that way, and dialog_remove_cleanup relies on it to remove them.
    guiObject_t* const obj =
        gui_create_object(&dialog->header, sizeof *dialog, Dialog, {x, y, width, height}, OBJ_MODAL);
    // Zero width and height tell GUI_DrawDialog that the frame is not on the screen yet.
    dialog->txtbox = {static_cast<u16>(x + 2), 0, 0, 0};
    dialog->string_cb = string_cb;
    dialog->title = title;
    dialog->CallBack = CallBack;
    dialog->cbData = data;
    guiObject_t* last = nullptr;
    switch (dgType) {
    case dtOk: last = add_button(dialog, &dialog->but1, x + (width - 3) / 2, true); break;
    case dtCancel: last = add_button(dialog, &dialog->but1, x + (width - 7) / 2, false); break;
    case dtOkCancel:
        add_button(dialog, &dialog->but1, x + 3, true);
        last = add_button(dialog, &dialog->but2, x + width - 10, false);
        break;
    default: break;
    }
    objDIALOG = obj;
    GUI_HandleModalButtons(1);
    // Saved before the selection moves to the last button, so DialogClose can give it back.
    previous_selected_obj = objSELECTED;
    objSELECTED = last;
    objModalButton = last;
    return obj;
}

void show_dialog_text(guiDialog_t* dialog, const char* text) {
    const LabelDesc& body = Display.font[LABEL_STYLE_DIALOGBODY];
    // The font must be selected before the text is measured, as the size depends on it.
    gui_select_font(body.font);
    LCD_SetFontColor(body.font_color);
    u16 w, h;
    LCD_GetStringDimensions(text, &w, &h);
    guiBox& txt = dialog->txtbox;
    txt.width = w;
    txt.height = h;
    const guiBox& box = dialog->header.box;
    // Signed arithmetic lets text taller than the box start above it instead of wrapping to a huge
    // offset. Height 8 with text height 2 gives an offset of 2.
    txt.y = static_cast<u16>(box.y + (static_cast<int>(box.height) - static_cast<int>(h) - 1) / 2);
    gui_print(txt.x, txt.y, text);
}

// A stored text size means the frame is already shown, so only the old text's area is blanked
// before the new text is measured and printed. full_redraw zeroes the width to get the frame back.
void GUI_DrawDialog(guiObject_t* obj) {
    auto* dialog = reinterpret_cast<guiDialog_t*>(obj);
    const guiBox& txt = dialog->txtbox;
    if (txt.width && txt.height)
        GUI_DialogDrawBackground(txt.x, txt.y, txt.width, txt.height);
    else
        draw_frame(dialog);
    show_dialog_text(dialog, dialog_text(dialog));
}

void GUI_DialogDrawBackground(int x, int y, int w, int h) { gui_blank(x, y, clipped_width(x, w), h); }

// Runs from GUI_RemoveObj while the dialog is still linked, so obj->next is valid. Everything
// after the dialog in the list goes, not just its buttons. Clearing objDIALOG also lets
// GUI_RefreshScreen restore the area underneath.
void dialog_remove_cleanup(guiObject_t* obj) {
    GUI_HandleModalButtons(0);
    GUI_RemoveHierObjects(obj->next);
    objDIALOG = nullptr;
    objModalButton = nullptr;
}

void DialogClose(guiObject_t* obj, u8 state) {
    // Only a dialog that is still open can be closed, and only once.
    if (!obj || obj != objDIALOG || !GUI_IsInList(obj)) return;
    auto* dialog = reinterpret_cast<guiDialog_t*>(obj);
    // What is needed later is copied out first, because the callback may reuse the same record for
    // another dialog.
    void* const data = dialog->string_cb ? dialog->cbData : nullptr;
    void (*const callback)(u8, void*) = dialog->CallBack;
    guiObject_t* const previous = previous_selected_obj;
    // Cleared before the callback, since a dialog opened there stores its own previous selection.
    previous_selected_obj = nullptr;
    GUI_RemoveObj(obj);
    callback(state, data);
    // The callback may have removed the widget that was selected before, or there was none; the
    // selection is then left as the callback set it.
    if (!GUI_IsInList(previous)) return;
    if (objDIALOG)
        previous_selected_obj = previous;  // the callback opened another dialog: restore after that one
    else
        GUI_SetSelected(previous);
}
