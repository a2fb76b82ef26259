// The on-screen keyboard: a full-screen grid of keys walked with the arrows;
// ENTER types the highlighted key into the caller's buffer, DONE or EXIT
// hands the result back. Keys are redrawn one by one from the key handler.
#include "gui/gui.h"

#include <string.h>

#include "misc/printf.h"
#include "music.h"
#include "screen/text/lcd.h"

namespace {
// Control codes embedded in the layout strings. They stay below 32 so that they cannot be mistaken
// for characters to type, and 0 is not available because it ends the string.
enum : u8 { KEY_LAYOUT_SPECIAL = 1, KEY_LAYOUT_ALPHA = 2, KEY_DONE = 6, KEY_DELETE = 8, KEY_CAPS = 9 };
enum : u8 { CAPS_ON = 0x01, HIGHLIGHT = 0x02 };
constexpr int kRows = 4;
constexpr int kFirstLine = 5;

// Indexed by KeyboardType, so the order of the layouts must match that enum. Beware when editing:
// a \x escape swallows any hex digits after it, so a letter from A to F must not directly follow
// one.
constexpr const char* kLayouts[3][kRows] = {
    {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08", "\x01 \x06"},
    {"123", "456", "789\x08", "0\x06"},
    {"1234567890", "-/:#()$&@\"", ".,?!'\x08", "\x02 \x06"},
};

struct ControlKey {
    u8 code;
    const char* face;
    guiBox box;
};
// Control keys have fixed places, on the lines that rows 2 and 3 of the layout occupy (kFirstLine
// + 2 = 7 and + 3 = 8). The two layout keys share a box, which works because no layout contains
// both.
constexpr ControlKey kControlKeys[] = {
    {KEY_CAPS, "^", {0, 7, 5, 1}},        {KEY_DELETE, "DEL", {19, 7, 5, 1}},
    {KEY_LAYOUT_SPECIAL, "012", {0, 8, 6, 1}}, {KEY_LAYOUT_ALPHA, "ABC", {0, 8, 6, 1}},
    {' ', "SPACE", {5, 8, 14, 1}},         {KEY_DONE, "DONE", {18, 8, 6, 1}},
};

const char* const* rows_of(const guiKeyboard_t* kb) { return kLayouts[kb->type]; }

// Control keys and the space bar take their box from the table. The other keys of a row are
// centred on column 12, two columns apart, without counting the control keys at either end.
// "QWERTYUIOP" has ten keys, so it starts at 12 - 10 = 2 and P lies at 20. In the row from Z to M
// the seven letters start at 12 - 7 = 5.
guiBox key_box(const char* row, int line, int i) {
    for (const ControlKey& key : kControlKeys)
        if (key.code == static_cast<u8>(row[i])) return key.box;
    int first = 0, last = 0;
    const int len = static_cast<int>(strlen(row));
    while (first < len && static_cast<u8>(row[first]) < 32) ++first;
    for (int k = first; k < len; ++k)
        if (static_cast<u8>(row[k]) >= 32) last = k;
    const int x_start = 12 - (last - first + 1);
    return {static_cast<u16>(x_start + 2 * (i - first)), static_cast<u16>(kFirstLine + line), 3, 1};
}

// A highlighted key is shown in its background colour with a ']' in the first cell of its box. A
// plain key writes a blank there, which is what erases the old mark.
void draw_key(const guiKeyboard_t* kb, const guiBox& box, u8 code, bool pressed) {
    const disp_keyboard& look = Display.keyboard;
    char face[2] = {static_cast<char>(code), 0};
    const char* text = face;
    u16 fg = look.fg_key1, bg = look.bg_key1;
    for (const ControlKey& key : kControlKeys)
        if (key.code == code && code != ' ') text = key.face;
    if (code == ' ') text = "SPACE";
    if (code == KEY_DONE) {
        fg = look.fg_key3;
        bg = look.bg_key3;
    } else if (code < 32) {
        fg = look.fg_key2;
        bg = look.bg_key2;
    }
    // Only the printed face becomes lower case. The code stays a capital so that it still matches
    // the layout and lastchar.
    if (code >= 'A' && code <= 'Z' && !(kb->flags & CAPS_ON)) face[0] = static_cast<char>(code - 'A' + 'a');
    gui_select_font(look.font);
    LCD_SetFontColor(pressed ? bg : fg);
    LCD_PrintCharXY(box.x, box.y, pressed ? ']' : ' ');
    u16 w, h;
    LCD_GetStringDimensions(text, &w, &h);
    gui_print(static_cast<u16>(box.x + (box.width - w) / 2), static_cast<u16>(box.y + (box.height - h) / 2), text);
}

// Draws the whole layout for KB_DRAW. For the other commands it finds the key whose code is
// lastchar, redraws that one and stops; if the layout lacks the code, nothing is drawn.
void keyboard_cmd(DrawCmds cmd, guiKeyboard_t* kb) {
    const u8 wanted = kb->lastchar;
    const char* const* rows = rows_of(kb);
    for (int r = 0; r < kRows; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            u8 code = static_cast<u8>(rows[r][i]);
            const guiBox box = key_box(rows[r], r, i);
            if (cmd == KB_DRAW) {
                const bool layout_key = code == KEY_LAYOUT_SPECIAL || code == KEY_LAYOUT_ALPHA;
                // After a switch from letters to symbols lastchar is still 1, but the new bottom
                // row has 2 in that place. Without this step no key would match and the highlight
                // would vanish.
                if (layout_key && (kb->lastchar == KEY_LAYOUT_SPECIAL || kb->lastchar == KEY_LAYOUT_ALPHA))
                    kb->lastchar = code;  // the highlight stays on the layout key
                draw_key(kb, box, code, code == kb->lastchar);
            } else if (code == wanted) {
                draw_key(kb, box, code, cmd == KB_PRESS);
                return;
            }
        }
    }
}

void draw_text(guiKeyboard_t* kb) {
    gui_select_font(Display.keyboard.font);
    GUI_DrawLabelHelper(2, 2, 22, 1, kb->text, nullptr, 0);
}

// Moves the highlight by one key, with exactly one of the two directions non-zero: leftRight stays
// in the row and upDown keeps the remembered column.
void navigate_item(guiKeyboard_t* kb, int leftRight, int upDown) {
    MUSIC_Play(MUSIC_KEY_PRESSING);
    const char* const* rows = rows_of(kb);
    if (!(kb->flags & HIGHLIGHT)) {
        kb->flags |= HIGHLIGHT;
        kb->lastchar = static_cast<u8>(rows[0][0]);
    }
    int col;
    if (leftRight) {
        const char* row = rows[kb->last_row];
        const int len = static_cast<int>(strlen(row));
        const char* at = strchr(row, kb->lastchar);
        // If the highlighted key is not in this row, the search counts as one past its end: left
        // then lands on the last key and right wraps to the first. The test of lastchar is needed
        // because strchr finds the terminator when asked for 0.
        col = (at && kb->lastchar ? static_cast<int>(at - row) : len) + leftRight;
        if (col < 0) col = len - 1;
        if (col >= len) col = 0;
        // The bottom row of the letter and symbol layouts has only three wide keys, so moving
        // along it does not change the remembered column. The number pad remembers the column in
        // every row.
        if (kb->last_row <= 2 || kb->type == KEYBOARD_NUM) kb->last_col = static_cast<u8>(col);
    } else {
        // Adding kRows keeps the left side of the remainder from going negative: up from row 0
        // gives (0 - 1 + 4) % 4 = 3.
        kb->last_row = static_cast<u8>((kb->last_row + upDown + kRows) % kRows);
        const int len = static_cast<int>(strlen(rows[kb->last_row]));
        // Limits the column for this row without changing last_col. Down from P (column 9) lands
        // on L (column 8) in the nine-key row, and going up again returns to P.
        col = kb->last_col < len ? kb->last_col : len - 1;
    }
    // Must run before lastchar changes, because the old key is found by that code.
    keyboard_cmd(KB_RELEASE, kb);
    kb->lastchar = static_cast<u8>(rows[kb->last_row][col]);
    keyboard_cmd(KB_PRESS, kb);
}

// The text's value, or -1 when it already passes `max`.
s32 number_of(const char* text, s32 max) {
    s32 value = 0;
    // Stops at the first character that is not a digit; an empty text gives 0.
    for (; *text >= '0' && *text <= '9'; ++text) {
        const s32 digit = *text - '0';
        // Compares by division so that value * 10 cannot overflow. With max 150 and value 15, a
        // digit 0 passes since 150 / 10 = 15, while a digit 1 fails since 149 / 10 = 14.
        if (value > (max - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

// Applies one typed key to the caller's text and prints it again. Deleting from an empty text, or
// a key that would pass the limit, leaves the text unchanged.
void kb_update_string(guiKeyboard_t* kb, u8 code) {
    char* const text = kb->text;
    const size_t len = strlen(text);
    if (code == KEY_DELETE) {
        if (!len) return;
        text[len - 1] = 0;
    } else if (kb->type == KEYBOARD_NUM) {
        // Only digits get here: DEL is handled above, DONE is handled in press_enter, and the
        // number pad has no other control keys.
        const s32 digit = code - '0';
        const s32 value = number_of(text, kb->max_size);
        // Checked before multiplying: the product must not wrap.
        if (value < 0 || value > (kb->max_size - digit) / 10) return;
        // The text is rebuilt from the value, so leading zeros disappear: "0" followed by 7
        // becomes "7".
        tfp_sprintf(text, "%d", static_cast<int>(value * 10 + digit));
    } else {
        // The length does not count the terminator, so at len = max_size - 1 the two writes below
        // still fill the byte at index max_size.
        if (static_cast<s32>(len) >= kb->max_size) {
            MUSIC_Play(MUSIC_MAXLEN);
            return;
        }
        const bool lower = code >= 'A' && code <= 'Z' && !(kb->flags & CAPS_ON);
        text[len] = static_cast<char>(lower ? code - 'A' + 'a' : code);
        text[len + 1] = 0;
    }
    draw_text(kb);
}

// Without a callback nothing happens and the keyboard stays open with its keys registered.
void finish(guiKeyboard_t* kb, bool done) {
    if (!kb->CallBack) return;
    if (kb->cb_data) {
        if (!done)
            *kb->cb_data = 0;
        else if (*kb->cb_data < 1)
            *kb->cb_data = 1;
    }
    // Unregistered before the callback, which may remove the keyboard or reuse its record. For the
    // same reason nothing here reads kb once the callback has returned.
    BUTTON_UnregisterCallback(&kb->action);
    kb->CallBack(&kb->header, kb->cb_data);
}

void press_enter(guiKeyboard_t* kb) {
    switch (kb->lastchar) {
    case KEY_CAPS:
        kb->flags ^= CAPS_ON;
        // Redraws all keys, since the faces of all the letters change.
        keyboard_cmd(KB_DRAW, kb);
        break;
    case KEY_LAYOUT_SPECIAL:
    case KEY_LAYOUT_ALPHA:
        kb->type = kb->type == KEYBOARD_ALPHA ? KEYBOARD_SPECIAL : KEYBOARD_ALPHA;
        // Both layouts have different keys in the same places, so the widget is redrawn as a
        // whole. The drawing also moves lastchar to the new layout key.
        _GUI_Redraw(&kb->header);
        break;
    case KEY_DONE: finish(kb, true); break;
    default: kb_update_string(kb, kb->lastchar); break;
    }
}

unsigned press_cb(u32 button, unsigned flags, void* data) {
    auto* kb = static_cast<guiKeyboard_t*>(data);
    // A dialog over the keyboard owns the screen and the keys.
    if (objDIALOG) return 0;
    // Releases are claimed but do nothing, as the keyboard acts on presses.
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS))) return 1;
    // Holding ENTER on DEL empties the whole text. A long press on any other key falls through and
    // acts like another press of it.
    if ((flags & BUTTON_LONGPRESS) && (button & KEY_ENTER) && kb->lastchar == KEY_DELETE) {
        kb->text[0] = 0;
        draw_text(kb);
    } else if (button & KEY_EXIT) {
        finish(kb, false);
    } else if (button & (KEY_LEFT | KEY_RIGHT)) {
        navigate_item(kb, (button & KEY_RIGHT) ? 1 : -1, 0);
    } else if (button & (KEY_UP | KEY_DOWN)) {
        navigate_item(kb, 0, (button & KEY_DOWN) ? 1 : -1);
    } else if (button & KEY_ENTER) {
        press_enter(kb);
    }
    return 1;
}
}  // namespace

guiObject_t* GUI_CreateKeyboard(guiKeyboard_t* keyboard, KeyboardType type, char* text, s32 max_size,
                                void (*CallBack)(guiObject_t* obj, void* data), s32* cb_data) {
    // The whole screen: a dialog closing over the keyboard then marks it for redraw.
    guiObject_t* const obj =
        gui_create_object(&keyboard->header, sizeof *keyboard, Keyboard, {0, 0, LCD_WIDTH, LCD_HEIGHT}, OBJ_MODAL);
    // The record was cleared by creation, so last_row and last_col are 0 and agree with the first
    // key of the first row being highlighted below.
    keyboard->flags = HIGHLIGHT;
    keyboard->text = text;
    keyboard->type = type;
    keyboard->max_size = max_size;
    keyboard->lastchar = static_cast<u8>(kLayouts[type][0][0]);
    BUTTON_RegisterCallback(&keyboard->action, KEY_NAVIGATION, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb,
                            keyboard);
    keyboard->CallBack = CallBack;
    keyboard->cb_data = cb_data;
    return obj;
}

void GUI_DrawKeyboard(guiObject_t* obj) {
    auto* kb = reinterpret_cast<guiKeyboard_t*>(obj);
    gui_select_font(0);
    // Clears the screen before the keys are drawn, which removes keys of the previous layout that
    // have no counterpart in the new one.
    LCD_Clear(Display.keyboard.fill_color);
    keyboard_cmd(KB_DRAW, kb);
    draw_text(kb);
}

// Does nothing and reports the touch as handled; typing goes through press_cb alone.
u8 GUI_TouchKeyboard(guiObject_t*, const touch*, s8) { return 1; }

// Must run before the record's memory is reused, because the registration belongs to a member of
// it. It may follow the unregistering already done in finish.
void keyboard_remove_cleanup(guiObject_t* obj) {
    BUTTON_UnregisterCallback(&reinterpret_cast<guiKeyboard_t*>(obj)->action);
}
