// Key routing: the toolkit's navigation handler, the handler of an open
// dialog, and handing one key or input movement to a widget by its kind.
#include "gui/gui.h"

namespace {
constexpr unsigned kAllEvents = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY;

buttonAction button_action;
buttonAction button_modalaction;

// With nothing selected, UP and DOWN both start from GUI_GetNextSelectable(nullptr). If there is
// no other widget to go to, GUI_SetSelected is not called.
void move_selection(u32 button) {
    guiObject_t* const next = (button & KEY_DOWN) || !objSELECTED ? GUI_GetNextSelectable(objSELECTED)
                                                               : GUI_GetPrevSelectable(objSELECTED);
    if (next && next != objSELECTED) GUI_SetSelected(next);
}

unsigned handle_buttons(u32 button, unsigned flags, void*) {
    // The answer for keys nobody here used: claimed while a modal widget is open, so that they do
    // not reach the page behind it.
    const unsigned modalActive = GUI_IsModal() ? 1 : 0;
    if (button & (KEY_LEFT | KEY_RIGHT | KEY_ENTER)) {
        if (objSELECTED && GUI_ObjButton(objSELECTED, button, flags)) return 1;
        return modalActive;
    }
    // Moving the selection waits for the release or a long press, while EXIT reacts to the release
    // alone, so holding it does not act early.
    if (flags & (BUTTON_RELEASE | BUTTON_LONGPRESS)) {
        if (button & (KEY_UP | KEY_DOWN)) {
            move_selection(button);
        } else if ((flags & BUTTON_RELEASE) && (button & KEY_EXIT) && objSELECTED) {
            if (objDIALOG)
                DialogClose(objDIALOG, 0);
            else
                gui_clear_selection();
        }
        return 1;
    }
    // With nothing selected there is nothing for EXIT to drop, so the key is left to other
    // handlers unless a modal widget is open.
    if ((button & KEY_EXIT) && !objSELECTED) return modalActive;
    return 1;  // so that its release comes back here
}

unsigned handle_modalbuttons(u32 button, unsigned flags, void*) {
    // Releases are claimed without any action, because the dialog already acted on the press.
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS))) return 1;
    if (button & KEY_EXIT) {
        objTOUCHED = objModalButton;
    } else if (button & KEY_ENTER) {
        // ENTER goes to the selected button if there is one. EXIT above ignores the selection and
        // uses objModalButton.
        objTOUCHED = objSELECTED ? objSELECTED : objModalButton;
    } else {
        return 0;  // UP and DOWN move between the dialog's buttons
    }
    // Sends the chosen button its release at once, without waiting for the key to come up.
    GUI_TouchRelease();
    return 1;
}

s8 press_type_of(unsigned flags) {
    // The release is tested first, so it wins if a long press flag is set along with it.
    if (flags & BUTTON_RELEASE) return -1;
    return (flags & BUTTON_LONGPRESS) ? 1 : 0;
}
}  // namespace

void GUI_HandleButtons(u8 enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_action, KEY_NAVIGATION, kAllEvents, handle_buttons, nullptr);
    else
        BUTTON_UnregisterCallback(&button_action);
}

void GUI_HandleModalButtons(u8 enable) {
    // The mask takes all 32 buttons, not just the navigation keys, so the handler decides about
    // every key while a dialog is open.
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, 0xFFFFFFFF, kAllEvents, handle_modalbuttons, nullptr);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

u8 GUI_ObjButton(guiObject_t* obj, u32 button, unsigned flags) {
    const s8 press_type = press_type_of(flags);
    switch (obj->Type) {
    // A text select receives every key, since it also handles LEFT and RIGHT, and the key always
    // counts as used. The other kinds react to ENTER alone.
    case TextSelect: GUI_PressTextSelect(obj, button, static_cast<u8>(press_type)); return 1;
    case Label:
    case Image:
    case Button: break;
    default: return 0;
    }
    if (!(button & KEY_ENTER)) return 0;
    // Set before the widget is called and left set after a press, so that the widget can see it is
    // being touched and GUI_TouchRelease can still finish the press.
    objTOUCHED = obj;
    u8 used = 1;
    if (obj->Type == Label)
        GUI_TouchLabel(obj, nullptr, press_type);
    else if (obj->Type == Image)
        GUI_TouchImage(obj, nullptr, press_type);
    else
        used = GUI_TouchButton(obj, press_type);
    if (press_type == -1) objTOUCHED = nullptr;
    return used;
}

void GUI_TouchRelease(void) {
    guiObject_t* const obj = objTOUCHED;
    if (!obj) return;
    switch (obj->Type) {
    case Button: GUI_TouchButton(obj, -1); break;
    case Label: GUI_TouchLabel(obj, nullptr, -1); break;
    case Image: GUI_TouchImage(obj, nullptr, -1); break;
    case TextSelect: GUI_TouchTextSelect(obj, nullptr, -1); break;
    case Keyboard: GUI_TouchKeyboard(obj, nullptr, -1); break;
    default: break;
    }
    // Cleared only after the widget's handler has run; a second call without a new press then
    // returns at the top.
    objTOUCHED = nullptr;
}

void GUI_HandleInput(int source, int value) {
    guiObject_t* const obj = objSELECTED;
    if (!obj || obj->Type != TextSelect) return;
    auto* select = reinterpret_cast<guiTextSelect_t*>(obj);
    if (!select->InputValueCB) return;
    select->InputValueCB(obj, source, value, select->cb_data);
    _GUI_Redraw(obj);
}

// The first column and row count even in a box of zero size: x 5 with width 0 still contains
// column 5, while width 3 contains 5 to 7.
u8 coords_in_box(const guiBox* box, const touch* coords) {
    const bool in_x = coords->x == box->x || (coords->x > box->x && coords->x < box->x + box->width);
    const bool in_y = coords->y == box->y || (coords->y > box->y && coords->y < box->y + box->height);
    return in_x && in_y ? 1 : 0;
}
