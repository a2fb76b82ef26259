// Text selects: a value that LEFT and RIGHT step (once on release, by the
// large step at each long-press repeat) and that ENTER may act on; and the
// stepping rule their value callbacks share.
#include "gui/gui.h"

#include "screen/text/lcd.h"

namespace {
// Turns keys and touches into steps of a value. GUI_PressTextSelect maps a key to a point in the
// box, and GUI_TouchTextSelect reads the first column as left, the last as right and the rest as
// enter. A press only records a state, and the release clears it and calls ValueCB or SelectCB; a
// long press steps at once and sets STATE_LONGPRESS, so its release does nothing more. Drawing
// calls ValueCB with 0 to get the text, so the callback must not step on 0.
enum : u8 { STATE_IDLE = 0, STATE_LEFT = 1, STATE_RIGHT = 2, STATE_ENTER = 4, STATE_LONGPRESS = 0x80 };
enum : u8 { ENABLE_VALUE = 0x01, ENABLE_PRESS = 0x02 };


// The marks beside a selected select, by its enable bits (0 draws none).
struct Edges {
    char left, right;
};
// Indexed by the enable bits: ENABLE_VALUE alone is 1 and gives [ ], ENABLE_PRESS alone is 2 and
// gives ( ), both together are 3 and give < >.
constexpr Edges kEdges[4] = {{0, 0}, {'[', ']'}, {'(', ')'}, {'<', '>'}};

bool in_column(const guiObject_t* obj, u16 column, const touch* coords) {
    const guiBox box = {column, obj->box.y, 1, obj->box.height};
    return coords_in_box(&box, coords);
}

// A press or long press in an end column: the step is due on release, or
// taken at once by a long press.
u8 press_end(guiTextSelect_t* select, s8 press_type, u8 state, int long_dir) {
    guiObject_t* const obj = &select->header;
    if (press_type == 0) {
        // A further press before the release does not replace the pending state, but still counts
        // as handled.
        if (select->state == STATE_IDLE) {
            select->state = state;
            _GUI_Redraw(obj);
        }
        return 1;
    }
    if (select->ValueCB) {
        _GUI_Redraw(obj);
        // Before the call: the callback may rebuild the page and reuse this record.
        select->state |= STATE_LONGPRESS;
        select->ValueCB(obj, long_dir, select->cb_data);
    }
    return 1;
}

u8 release(guiTextSelect_t* select) {
    guiObject_t* const obj = &select->header;
    const u8 state = select->state;
    if (state == STATE_IDLE) return 0;
    if (!(state & STATE_LONGPRESS) && state != STATE_LEFT && state != STATE_RIGHT && state != STATE_ENTER) return 0;
    // Reset before the callbacks below, which therefore find the record idle; the local copy
    // decides what to call.
    select->state = STATE_IDLE;
    _GUI_Redraw(obj);
    if (state & STATE_LONGPRESS) return 1;
    if (state == STATE_ENTER) {
        if (select->SelectCB) select->SelectCB(obj, select->cb_data);
    } else if (select->ValueCB) {
        select->ValueCB(obj, state == STATE_LEFT ? -1 : 1, select->cb_data);
    }
    return 1;
}

// The multiple of step nearest to v (halves up), below zero as above it.
s32 snap(s32 v, s32 step) {
    const s32 t = v + step / 2;
    // Division truncates towards zero, so a negative t is shifted first to round down. For v = -8
    // and step 5, t is -6 and (-6 - 5 + 1) / 5 = -2, giving -10; plain -6 / 5 would give -5.
    return (t >= 0 ? t / step : (t - step + 1) / step) * step;
}
}  // namespace

guiObject_t* GUI_CreateTextSelectPlate(guiTextSelect_t* select, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, void (*select_cb)(guiObject_t*, void*),
                                       const char* (*value_cb)(guiObject_t*, int, void*), void* cb_data) {
    guiObject_t* const obj =
        gui_create_object(&select->header, sizeof *select, TextSelect, {x, y, width, height}, OBJ_SELECTABLE);
    select->type = TEXTSELECT_TEXT;
    select->desc = *desc;
    select->ValueCB = value_cb;
    select->SelectCB = select_cb;
    select->cb_data = cb_data;
    select->enable = ENABLE_VALUE;
    // Overwrites the style copied from desc, so it must come after the copy and before the size
    // test; otherwise a select of zero size with a select_cb would end up as LABEL_BOX.
    GUI_TextSelectEnablePress(select, select_cb != nullptr);
    if ((width == 0 || height == 0) && select->desc.style != LABEL_UNDERLINE) select->desc.style = LABEL_NO_BOX;
    return obj;
}

guiObject_t* GUI_CreateTextSourcePlate(guiTextSelect_t* select, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, void (*select_cb)(guiObject_t*, void*),
                                       const char* (*value_cb)(guiObject_t*, int, void*),
                                       const char* (*input_value_cb)(guiObject_t*, int, int, void*),
                                       void* cb_data) {
    guiObject_t* const obj = GUI_CreateTextSelectPlate(select, x, y, width, height, desc, select_cb, value_cb, cb_data);
    select->InputValueCB = input_value_cb;
    return obj;
}

// For TEXTSELECT_TEXT the style follows the press bit, and switching it off also centres the text.
// No redraw is requested here.
void GUI_TextSelectEnablePress(guiTextSelect_t* select, u8 enable) {
    if (enable)
        select->enable |= ENABLE_PRESS;
    else
        select->enable &= ~ENABLE_PRESS;
    if (select->type != TEXTSELECT_TEXT) return;
    if (enable) {
        select->desc.style = LABEL_BOX;
    } else {
        select->desc.style = LABEL_NO_BOX;
        select->desc.align = ALIGN_CENTER;
    }
}

void GUI_TextSelectEnable(guiTextSelect_t* select, u8 enable) {
    if (((select->enable & ENABLE_VALUE) != 0) == (enable != 0)) return;
    select->enable ^= ENABLE_VALUE;
    _GUI_Redraw(&select->header);
}

// Reports the value bit only; a select that can merely be pressed counts as disabled.
u8 GUI_IsTextSelectEnabled(guiObject_t* obj) {
    return reinterpret_cast<guiTextSelect_t*>(obj)->enable & ENABLE_VALUE;
}

void GUI_DrawTextSelect(guiObject_t* obj) {
    auto* select = reinterpret_cast<guiTextSelect_t*>(obj);
    const guiBox& box = obj->box;
    gui_select_font(select->desc.font);
    const char* const str = select->ValueCB ? select->ValueCB(obj, 0, select->cb_data) : "";
    GUI_DrawBackground(box.x, box.y, box.width, box.height);
    const u8 enable = select->enable & (ENABLE_VALUE | ENABLE_PRESS);
    const bool selected = obj == objSELECTED;
    if (enable) {
        // Blanks instead of marks when not selected, to erase those of an earlier selection.
        const Edges edges = selected ? kEdges[enable] : Edges{' ', ' '};
        gui_select_font(0);
        // The marks stand outside the box: with x 10 and width 8 they take columns 9 and 18. A box
        // at column 0 has no room for the left one.
        if (box.x > 0) LCD_PrintCharXY(box.x - 1u, box.y, static_cast<u8>(edges.left));
        LCD_PrintCharXY(box.x + box.width, box.y, static_cast<u8>(edges.right));
        gui_select_font(select->desc.font);
    }
    // Only a select with no enable bits shows its selection by the helper's own mark.
    GUI_DrawLabelHelper(box.x, box.y, box.width, box.height, str, &select->desc, enable ? 0 : selected);
}

// With x 10 and width 8, RIGHT becomes column 17, LEFT 10 and ENTER 14. The box must be at least 3
// wide for ENTER to miss both end columns.
u8 GUI_PressTextSelect(guiObject_t* obj, u32 button, u8 press_type) {
    const guiBox& box = obj->box;
    touch point = {0, box.y, 0, 0};
    if (button & KEY_RIGHT)
        point.x = static_cast<u16>(box.x + box.width - 1);
    else if (button & KEY_LEFT)
        point.x = box.x;
    else if (button & KEY_ENTER)
        point.x = static_cast<u16>(box.x + box.width / 2);
    else
        return 0;
    return GUI_TouchTextSelect(obj, &point, static_cast<s8>(press_type));
}

u8 GUI_TouchTextSelect(guiObject_t* obj, const touch* coords, s8 press_type) {
    auto* select = reinterpret_cast<guiTextSelect_t*>(obj);
    // A release counts wherever it happens: coords is not looked at.
    if (press_type == -1) return release(select);
    const bool values = select->enable & ENABLE_VALUE;
    // With values disabled the end columns are not special, and a press there can count as enter.
    if (values && in_column(obj, obj->box.x, coords)) return press_end(select, press_type, STATE_LEFT, -2);
    if (values && in_column(obj, static_cast<u16>(obj->box.x + obj->box.width - 1), coords))
        return press_end(select, press_type, STATE_RIGHT, 2);
    if (press_type == 0 && select->state == STATE_IDLE && select->SelectCB && (select->enable & ENABLE_PRESS)) {
        _GUI_Redraw(obj);
        select->state = STATE_ENTER;
        return 1;
    }
    return 0;
}

// A dir of 1 or -1 takes the short step, other nonzero values the long one, and 0 returns value
// untouched.
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep, u8* changed) {
    const s32 small = static_cast<s32>(shortstep);
    const s32 step = dir == 1 || dir == -1 ? small : static_cast<s32>(longstep);
    s32 next = value;
    if (dir > 0 && value < max) next = value + step;
    if (dir < 0 && value > min) next = value - step;
    if (dir != 0) {
        // A step past a limit gives the limit itself, even off the grid: 98 + 5 with max 99
        // becomes 99.
        if (next > max)
            next = max;
        else if (next < min)
            next = min;
        else if (small > 1 && next != value)
            next = snap(next, small);
    }
    if (changed) *changed = next != value;
    return next;
}
