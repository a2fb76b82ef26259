// The widget list: linking, removal, the modal rule, drawing by kind and the
// refresh that sends only what changed to the slow display chip.
#include "gui/gui.h"

#include <string.h>

#include "screen/text/lcd.h"

guiObject_t* objHEAD;
guiObject_t* objSELECTED;
guiObject_t* objTOUCHED;
guiObject_t* objDIALOG;
guiObject_t* objModalButton;
guiObject_t* previous_selected_obj;
u8 FullRedraw;

namespace {
// The box of the dialog drawn last, restored when it has closed.
u8 dlg_active;
guiBox dlg_box;

bool visible(const guiObject_t* obj) { return !(obj->flags & OBJ_HIDDEN); }

bool touches(const guiBox& b, u16 x, u16 y, u16 w, u16 h) {
    return b.x + b.width >= x && b.x <= x + w && b.y + b.height >= y && b.y <= y + h;
}

void mark_children(guiObject_t* obj) {
    auto* scrollable = reinterpret_cast<guiScrollable_t*>(obj);
    if (obj->Type != Scrollable || !scrollable->head) return;
    guiObject_t* const head = objHEAD;
    objHEAD = scrollable->head;
    GUI_RedrawAllObjects();
    objHEAD = head;
}

void note_dialog(guiObject_t* obj) {
    dlg_active = 1;
    dlg_box = obj->box;
}

void full_redraw(void) {
    dlg_active = 0;
    lcd_frame();  // the cleared screen goes out only where it differs from the one before
    GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
    FullRedraw = REDRAW_IF_NOT_MODAL;  // widgets paint no backgrounds of their own
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next) {
        if (!visible(obj)) {
            obj->flags &= ~OBJ_DIRTY;
            continue;
        }
        if (obj->Type == Dialog) {
            note_dialog(obj);
            // The screen was cleared: the frame must be drawn again, not just the text.
            reinterpret_cast<guiDialog_t*>(obj)->txtbox.width = 0;
        }
        GUI_DrawObject(obj);
    }
    lcd_frame_end();
    FullRedraw = REDRAW_ONLY_DIRTY;
}

void refresh_list(guiObject_t* head) {
    guiObject_t* const modal = GUI_IsModal();
    GUI_HideObjects(head, modal);
    for (guiObject_t* obj = head ? head : modal ? modal : objHEAD; obj; obj = obj->next) {
        if (!visible(obj)) continue;
        auto* scrollable = reinterpret_cast<guiScrollable_t*>(obj);
        if (obj->Type == Scrollable && scrollable->head) {
            refresh_list(scrollable->head);
            continue;
        }
        if (!(obj->flags & OBJ_DIRTY)) continue;
        lcd_compose(obj->box.y);  // the blanked background and the text go out as one
        if (obj->flags & OBJ_TRANSPARENT) GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
        if (obj->Type == Dialog) note_dialog(obj);
        GUI_DrawObject(obj);
        lcd_compose_end();
    }
}
}  // namespace

void connect_object(guiObject_t* obj) {
    obj->next = nullptr;
    obj->flags |= OBJ_IN_LIST | OBJ_DIRTY;
    guiObject_t** link = &objHEAD;
    while (*link && *link != obj) link = &(*link)->next;
    if (*link == obj) {
        // Created again while linked (a page rebuilding itself from its
        // header): the list ends here, and the widgets it dropped can no
        // longer be selected or pressed.
        objSELECTED = objTOUCHED = previous_selected_obj = nullptr;
        FullRedraw = REDRAW_IF_NOT_MODAL;
    }
    *link = obj;
}

guiObject_t* gui_create_object(guiObject_t* obj, size_t size, GUIType type, const guiBox& box, u8 flags) {
    memset(obj, 0, size);
    obj->box = box;
    obj->Type = type;
    obj->flags = flags;
    connect_object(obj);
    return obj;
}

void gui_select_font(u8 font) { LCD_SetFont(font); }

bool GUI_IsInList(const guiObject_t* obj) {
    if (!obj || !(obj->flags & OBJ_IN_LIST)) return false;
    for (const guiObject_t* o = objHEAD; o; o = o->next)
        if (o == obj) return true;
    return false;
}

void GUI_DrawObject(guiObject_t* obj) {
    // What the widget writes on its first line reaches the chip only where it changed.
    lcd_compose(obj->box.y);
    switch (obj->Type) {
    case Button: GUI_DrawButton(obj); break;
    case Label: GUI_DrawLabel(obj); break;
    case Image: GUI_DrawImage(obj); break;
    case Dialog: GUI_DrawDialog(obj); break;
    case XYGraph: GUI_DrawXYGraph(obj); break;
    case BarGraph: GUI_DrawBarGraph(obj); break;
    case TextSelect: GUI_DrawTextSelect(obj); break;
    case Keyboard: GUI_DrawKeyboard(obj); break;
    case Scrollbar: GUI_DrawScrollbar(obj); break;
    case Scrollable: GUI_DrawScrollable(obj); break;
    case Rect: GUI_DrawRect(obj); break;
    default: break;
    }
    lcd_compose_end();
    obj->flags &= ~OBJ_DIRTY;
}

void GUI_DrawObjects(void) {
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next) {
        if (visible(obj))
            GUI_DrawObject(obj);
        else
            obj->flags &= ~OBJ_DIRTY;
    }
}

void GUI_DrawBackground(int x, int y, int w, int h) {
    // Sizes come from unsigned arithmetic (w - 2 of a narrow box): nothing to paint then.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= static_cast<int>(LCD_WIDTH) || y >= static_cast<int>(LCD_HEIGHT))
        return;
    if (x + w > static_cast<int>(LCD_WIDTH)) w = static_cast<int>(LCD_WIDTH) - x;
    if (y + h > static_cast<int>(LCD_HEIGHT)) h = static_cast<int>(LCD_HEIGHT) - y;
    const bool whole = x == 0 && y == 0 && w == static_cast<int>(LCD_WIDTH) && h == static_cast<int>(LCD_HEIGHT);
    if (FullRedraw != REDRAW_ONLY_DIRTY) {
        if (whole) LCD_Clear(0);
        return;
    }
    if (objDIALOG) {
        GUI_DialogDrawBackground(x, y, w, h);
    } else if (whole) {
        LCD_Clear(0);
    } else {
        gui_blank(x, y, w, h);
    }
}

void gui_blank(int x, int y, int w, int h) {
    if (x < 0 || y < 0 || x >= static_cast<int>(LCD_WIDTH)) return;
    if (x + w > static_cast<int>(LCD_WIDTH)) w = static_cast<int>(LCD_WIDTH) - x;
    if (w <= 0 || h <= 0) return;
    char blank[LCD_WIDTH + 1];
    memset(blank, ' ', static_cast<size_t>(w));
    blank[w] = 0;
    // Blanks in the normal font; the caller's font is kept for its text.
    const unsigned font = LCD_SetFont(0);
    // A line in one transfer: each character through the chip is costly.
    for (int line = y; line < y + h && line < static_cast<int>(LCD_HEIGHT); ++line)
        lcd_show_string(blank, static_cast<unsigned>(line), static_cast<s8>(x), 0);
    LCD_SetFont(font);
}

void _GUI_Redraw(guiObject_t* obj) {
    if (obj) obj->flags |= OBJ_DIRTY;
}

void GUI_RedrawAllObjects(void) {
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next) {
        if (!visible(obj)) {
            obj->flags &= ~OBJ_DIRTY;
            continue;
        }
        obj->flags |= OBJ_DIRTY;
        mark_children(obj);
    }
}

void _GUI_RedrawUnderlyingObjects(u16 x, u16 y, u16 w, u16 h) {
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next) {
        if (!visible(obj)) continue;
        if (touches(obj->box, x, y, w, h)) {
            obj->flags |= OBJ_DIRTY;
            mark_children(obj);
        } else if (obj->Type == Label) {
            obj->flags |= OBJ_DIRTY;
        }
    }
}

void GUI_HideObjects(guiObject_t* headObj, guiObject_t* modalObj) {
    for (guiObject_t* obj = headObj ? headObj : modalObj ? modalObj : objHEAD; obj; obj = obj->next) {
        if ((obj->flags & (OBJ_HIDDEN | OBJ_DIRTY)) != (OBJ_HIDDEN | OBJ_DIRTY)) continue;
        GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
        obj->flags &= ~OBJ_DIRTY;
    }
}

void GUI_RefreshScreen(void) {
    guiObject_t* const modal = GUI_IsModal();
    if (FullRedraw != REDRAW_ONLY_DIRTY) {
        if (!modal || modal->Type != Dialog || FullRedraw == REDRAW_EVERYTHING) {
            full_redraw();
            return;
        }
        FullRedraw = REDRAW_ONLY_DIRTY;  // keep the open dialog on the screen
    }
    if (dlg_active && !objDIALOG) {
        dlg_active = 0;
        GUI_DrawBackground(dlg_box.x, dlg_box.y, dlg_box.width, dlg_box.height);
        _GUI_RedrawUnderlyingObjects(dlg_box.x, dlg_box.y, dlg_box.width, dlg_box.height);
    }
    refresh_list(nullptr);
}

void GUI_DrawScreen(void) {
    FullRedraw = REDRAW_EVERYTHING;
    GUI_RefreshScreen();
}

u8 GUI_IsEmpty(void) { return objHEAD ? 0 : 1; }

void GUI_GetSize(guiObject_t* obj, int* width, int* height) {
    *width = obj->box.width;
    *height = obj->box.height;
}

void GUI_RemoveObj(guiObject_t* obj) {
    const u8 redraw_before = FullRedraw;
    // A record removed before keeps stale links: no clean-up to do for it.
    const GUIType cleanup = (obj->flags & OBJ_IN_LIST) ? obj->Type : UnknownGUI;
    switch (cleanup) {
    case Dialog: dialog_remove_cleanup(obj); break;
    case Keyboard: keyboard_remove_cleanup(obj); break;
    case Scrollbar: BUTTON_UnregisterCallback(&reinterpret_cast<guiScrollbar_t*>(obj)->action); break;
    case Scrollable:
        GUI_RemoveScrollableObjs(obj);
        GUI_RemoveObj(&reinterpret_cast<guiScrollable_t*>(obj)->scrollbar.header);
        break;
    default: break;
    }
    if (objTOUCHED == obj) objTOUCHED = nullptr;
    if (objSELECTED == obj) objSELECTED = nullptr;
    if (previous_selected_obj == obj) previous_selected_obj = nullptr;
    obj->flags &= ~OBJ_IN_LIST;
    if (objHEAD == obj) {
        objHEAD = obj->next;
    } else {
        for (guiObject_t* o = objHEAD; o; o = o->next) {
            if (o->next != obj) continue;
            o->next = obj->next;
            break;
        }
    }
    if (obj->Type == Dialog)
        FullRedraw = redraw_before;  // only the dialog's area is restored, a pending full redraw stays
    else
        FullRedraw = objHEAD ? REDRAW_IF_NOT_MODAL : REDRAW_EVERYTHING;
}

void GUI_RemoveAllObjects(void) {
    while (objHEAD) GUI_RemoveObj(objHEAD);
    FullRedraw = REDRAW_EVERYTHING;
}

void GUI_RemoveHierObjects(guiObject_t* obj) {
    if (!obj) return;
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
        return;
    }
    guiObject_t* prev = objHEAD;
    while (prev && prev->next != obj) prev = prev->next;
    if (!prev) return;
    while (prev->next) GUI_RemoveObj(prev->next);
    FullRedraw = REDRAW_IF_NOT_MODAL;
}

void GUI_SetHidden(guiObject_t* obj, u8 state) {
    const bool hidden = obj->flags & OBJ_HIDDEN;
    if (hidden == (state != 0)) return;
    obj->flags ^= OBJ_HIDDEN;
    obj->flags |= OBJ_DIRTY;
}

guiObject_t* GUI_IsModal(void) {
    if (objDIALOG) return objDIALOG;
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next)
        if ((obj->flags & (OBJ_IN_LIST | OBJ_MODAL | OBJ_HIDDEN)) == (OBJ_IN_LIST | OBJ_MODAL)) return obj;
    return nullptr;
}
