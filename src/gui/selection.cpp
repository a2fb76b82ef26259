// Which widget is selected, and where UP and DOWN move the selection: through
// the main list and into and out of scrollable lists, wrapping at the ends.
#include "gui/gui.h"

namespace {
// Holds the current selection, reports its changes to one callback, and finds the neighbours of a
// widget without selecting them. Both walks start at the modal widget if there is one, and skip
// hidden and unselectable widgets. When they reach a scrollable list, or start from one of its
// children, the list's own search answers first, which may scroll it.
void (*select_notify)(guiObject_t* obj);

bool candidate(const guiObject_t* obj) { return (obj->flags & (OBJ_SELECTABLE | OBJ_HIDDEN)) == OBJ_SELECTABLE; }

guiScrollable_t* as_scrollable(guiObject_t* obj) { return reinterpret_cast<guiScrollable_t*>(obj); }

// Where a walk that starts after `origObj` begins; sets `found` when a
// scrollable list answered for its own child.
guiObject_t* next_start(guiObject_t* origObj, guiObject_t** found) {
    if (!origObj) {
        guiObject_t* const modal = GUI_IsModal();
        return modal ? modal : objHEAD;
    }
    if (origObj->flags & OBJ_SCROLLABLE) {
        guiScrollable_t* const parent = GUI_FindScrollableParent(origObj);
        if (parent) {
            *found = GUI_ScrollableGetNextSelectable(parent, origObj);
            // If the list had no further child, the walk goes on behind it in the main list.
            return parent->header.next;
        }
    }
    return origObj->next;
}
}  // namespace

guiObject_t* GUI_GetSelected(void) { return objSELECTED; }

void GUI_SetSelected(guiObject_t* obj) {
    // Null does not clear the selection; gui_clear_selection does that.
    if (!obj || obj == objSELECTED) return;
    _GUI_Redraw(objSELECTED);
    objSELECTED = obj;
    // Runs after objSELECTED is set, so the callback already sees the new selection.
    if (select_notify) select_notify(obj);
    _GUI_Redraw(obj);
}

void GUI_SetSelectable(guiObject_t* obj, u8 selectable) {
    if (selectable) {
        obj->flags |= OBJ_SELECTABLE;
        return;
    }
    obj->flags &= ~OBJ_SELECTABLE;
    if (obj == objSELECTED) {
        // Drops the selection without calling select_notify.
        objSELECTED = nullptr;
        _GUI_Redraw(obj);
    }
}

void GUI_Select1stSelectableObj(void) {
    for (guiObject_t* obj = objHEAD; obj; obj = obj->next) {
        if (!(obj->flags & OBJ_SELECTABLE)) continue;
        GUI_SetSelected(obj);
        return;
    }
}

void GUI_SelectionNotify(void (*select_cb)(guiObject_t* obj)) { select_notify = select_cb; }

void gui_clear_selection(void) {
    _GUI_Redraw(objSELECTED);
    objSELECTED = nullptr;
    if (select_notify) select_notify(nullptr);
}

guiObject_t* GUI_GetNextSelectable(guiObject_t* origObj) {
    for (;;) {
        if (!objHEAD) return nullptr;
        guiObject_t* found = nullptr;
        guiObject_t* obj = next_start(origObj, &found);
        if (found) return found;
        for (; obj; obj = obj->next) {
            if (!candidate(obj)) continue;
            if (obj->Type != Scrollable) return obj;
            found = GUI_ScrollableGetNextSelectable(as_scrollable(obj), nullptr);
            if (found) return found;
            // A list that gave no child ends this pass; the walk then wraps, or gives up if it
            // already began at the top.
            break;
        }
        if (!origObj) return nullptr;
        origObj = nullptr;  // wrap to the top once
    }
}

guiObject_t* GUI_GetPrevSelectable(guiObject_t* origObj) {
    if (origObj && (origObj->flags & OBJ_SCROLLABLE)) {
        guiScrollable_t* const parent = GUI_FindScrollableParent(origObj);
        if (parent) {
            guiObject_t* const found = GUI_ScrollableGetPrevSelectable(parent, origObj);
            if (found) return found;
            // The list has no earlier child, so the search goes on from the list's own place in
            // the main list.
            origObj = &parent->header;
        }
    }
    guiObject_t* const modal = GUI_IsModal();
    guiObject_t* last = nullptr;
    guiObject_t* obj = modal ? modal : objHEAD;
    for (; obj && obj != origObj; obj = obj->next)
        if (candidate(obj)) last = obj;
    // Wraps backwards: with A, B and C selectable, C found B in the first walk, while A found
    // nothing and takes C here.
    if (origObj && obj == origObj && !last) {
        for (obj = origObj->next; obj && obj != origObj; obj = obj->next)
            if (candidate(obj)) last = obj;
    }
    // With no other candidate the start itself is the result; if that is a list, it is entered
    // again from its end.
    guiObject_t* const result = last ? last : origObj;
    if (result && result->Type == Scrollable) return GUI_ScrollableGetPrevSelectable(as_scrollable(result), nullptr);
    return result;
}
