// The GUI toolkit: a retained list of widget records for the 24 x 12
// character screen, with selection, key routing and redraw of what changed.
// The toolkit never allocates: every record belongs to its caller (the page
// pools), the toolkit only links and unlinks them.
#pragma once
#include "buttons.h"
#include "common.h"
#include "config/display.h"

// The navigation keys in button masks.
constexpr u32 KEY_LEFT = 1u << (BUT_LEFT - 1);
constexpr u32 KEY_RIGHT = 1u << (BUT_RIGHT - 1);
constexpr u32 KEY_DOWN = 1u << (BUT_DOWN - 1);
constexpr u32 KEY_UP = 1u << (BUT_UP - 1);
constexpr u32 KEY_ENTER = 1u << (BUT_ENTER - 1);
constexpr u32 KEY_EXIT = 1u << (BUT_EXIT - 1);
// The mask covers bits 8 to 13. A key's own mask is 1 << (its BUT_ number - 1), so it holds the
// six navigation keys only while their BUT_ numbers are 9 to 14; renumbering the buttons means
// changing this value too.
constexpr u32 KEY_NAVIGATION = 0x3F00;  // all six

// Measured in character cells, with the right and bottom edges excluded: x 5 with width 3 covers
// columns 5, 6 and 7. The fields are unsigned, so sums that may go below zero, such as x - 1 at
// column 0, have to be done in int and must not be stored back here.
struct guiBox {
    u16 x, y, width, height;
};

// The tag that tells which record a guiHeader belongs to. Key and release routing switch on it and
// the widget functions then cast the header to the full record, so a wrong tag makes them read
// another type's fields.
enum GUIType : u8 {
    UnknownGUI = 0, Button = 1, Label = 2, Image = 3, CheckBox = 4, Dropdown = 5, Dialog = 6,
    XYGraph = 7, BarGraph = 8, TextSelect = 9, Keyboard = 10, Scrollbar = 11, Scrollable = 12,
    Rect = 13,
};

// Bits of guiHeader.flags.
enum : u8 {
    OBJ_IN_LIST = 0x01,
    OBJ_HIDDEN = 0x02,
    // The keyboard is created with this flag. While GUI_IsModal() finds a modal widget, the
    // navigation handler claims even the keys it has no use for.
    OBJ_MODAL = 0x04,
    OBJ_DIRTY = 0x08,
    // For an image this follows the file: it is set or cleared on creation and again whenever the
    // image is changed.
    OBJ_TRANSPARENT = 0x10,
    // An image gets this only when it is created with a callback, so a purely decorative picture
    // is not selectable.
    OBJ_SELECTABLE = 0x20,
    OBJ_SCROLLABLE = 0x40,  // a child of a scrollable list
    // This takes the last free bit of the u8; one more flag needs a wider guiHeader.flags.
    OBJ_ROW_START = 0x80,   // the first widget of a list row
};

// The part common to the widget records. It is the first member in each of them, and it has to
// stay first: the code passes guiHeader pointers around and casts them back to the full record,
// which works only while both share one address.
struct guiHeader {
    guiBox box;
    // The link is inside the record, so a widget can be in one list at a time, and its memory must
    // not be reused while it is still linked.
    guiHeader* next;
    GUIType Type;
    u8 flags;
};
typedef guiHeader guiObject_t;

enum FULL_REDRAW : u8 { REDRAW_ONLY_DIRTY = 0, REDRAW_IF_NOT_MODAL = 1, REDRAW_EVERYTHING = 2 };

// Handlers that take a touch pointer must accept null: a key press or release routed to a widget
// has no position, and nullptr is passed for it. The hit test coords_in_box reads x and y and
// leaves z1 and z2 alone.
struct touch {
    u16 x, y, z1, z2;
};

struct ImageMap {
    const char* file;
    u16 width, height, x_off, y_off;
};

// Widget records.
struct guiLabel {
    guiHeader header;
    LabelDesc desc;
    const char* (*strCallback)(guiObject_t* obj, const void* data);
    void (*pressCallback)(guiObject_t* obj, s8 press_type, const void* data);
    const void* cb_data;
};
typedef guiLabel guiLabel_t;

enum ButtonType : u8 { BUTTON_GENERIC = 0 };
enum : u8 { FLAG_ENABLE = 0x01, FLAG_LONGPRESS = 0x02 };

struct guiButton {
    guiHeader header;
    LabelDesc desc;
    const ImageMap* image;
    const char* (*strCallback)(guiObject_t* obj, const void* data);
    void (*CallBack)(guiObject_t* obj, const void* data);
    const void* cb_data;
    u8 flags;
};
typedef guiButton guiButton_t;

enum TextSelectType : u8 {
    TEXTSELECT_TEXT = 0, TEXTSELECT_224, TEXTSELECT_128, TEXTSELECT_64, TEXTSELECT_96,
};

struct guiTextSelect {
    guiHeader header;
    const ImageMap* button;
    u8 state;
    TextSelectType type;
    const char* (*ValueCB)(guiObject_t* obj, int dir, void* data);
    void (*SelectCB)(guiObject_t* obj, void* data);
    // Optional. GUI_HandleInput calls it on the selected widget when an input moves, passing the
    // source and its value, ignores the returned string and then redraws the widget. With null
    // here, input movements leave the widget as it is.
    const char* (*InputValueCB)(guiObject_t* obj, int src, int value, void* data);
    // Not const, unlike the data of labels, buttons and images: the callbacks of a text select may
    // change what it points to.
    void* cb_data;
    LabelDesc desc;
    u8 enable;
};
typedef guiTextSelect guiTextSelect_t;

struct guiRect {
    guiHeader header;
    LabelDesc desc;
    void (*CallBack)(guiObject_t* obj, const void* data);
    const void* cbData;
};
typedef guiRect guiRect_t;

struct guiImage {
    guiHeader header;
    // The pointer is kept and the characters are not copied, so the name has to stay valid as long
    // as the image may be drawn or changed.
    const char* file;
    u16 x_off, y_off;
    // A checksum of the file's name, not of the picture. It reveals a new name written into the
    // same buffer, which comparing the file pointers alone would miss. It is 0 when there is no
    // name.
    u32 crc;
    // press_type is 0 for a press, 1 for a long press and -1 for a release. The image passes on
    // each of them, so a callback that should act once per key stroke has to pick one value and
    // ignore the others.
    void (*callback)(guiObject_t* obj, s8 press_type, const void* data);
    const void* cb_data;
};
typedef guiImage guiImage_t;

struct guiScrollbar {
    guiHeader header;
    u8 state;
    u8 num_items;
    u8 cur_pos;
    buttonAction action;
    guiObject_t* parent;
    int (*callback)(guiObject_t* obj, u8 pos, s8 dir, void* data);
    void* cb_data;
};
typedef guiScrollbar guiScrollbar_t;

struct guiScrollable {
    guiHeader header;
    u8 item_count;
    u16 row_height;
    u8 selectable_rows;
    u8 cur_row;
    u8 visible_rows;
    u8 max_visible_rows;
    guiObject_t* head;
    // Held by value, so the list brings the storage of its scrollbar with it and the page needs no
    // separate record. The scrollbar's lifetime therefore ends with the list's.
    guiScrollbar scrollbar;
    int (*row_cb)(int absrow, int relrow, int y, void* data);
    guiObject_t* (*getobj_cb)(int relrow, int col, void* data);
    int (*size_cb)(int absrow, void* data);
    void* cb_data;
};
typedef guiScrollable guiScrollable_t;

enum DialogType : u8 { dtOk = 0, dtCancel = 1, dtOkCancel = 2, dtNone = 3 };

struct guiDialog {
    guiHeader header;
    guiBox txtbox;  // where the text was printed last; zero size until the first draw
    // Both buttons are part of the dialog's record. Pointers to them, such as one left in
    // objSELECTED or objTOUCHED, go stale once the dialog's memory is reused.
    guiButton but1;
    guiButton but2;
    const char* title;
    const char* (*string_cb)(guiObject_t* obj, void* data);
    void (*CallBack)(u8 state, void* data);
    void* cbData;
};
typedef guiDialog guiDialog_t;

enum KeyboardType : u8 { KEYBOARD_ALPHA = 0, KEYBOARD_NUM = 1, KEYBOARD_SPECIAL = 2 };
// KB_DRAW goes through the whole layout. KB_PRESS and KB_RELEASE look up the one key named by
// lastchar and draw it highlighted or plain.
enum DrawCmds : u8 { KB_DRAW = 0, KB_COMPARE_AND_PRESS = 1, KB_PRESS = 2, KB_RELEASE = 3 };

struct guiKeyboard {
    guiHeader header;
    // The layout row of the highlight, 0 to 3. It starts at 0 because creation clears the record,
    // which matches the first key being highlighted.
    u8 last_row;
    // The key's index within its layout row, not a screen column. It is remembered across shorter
    // rows, so moving down and back up returns to the same key.
    u8 last_col;
    // The code of the highlighted key as it stands in the layout strings: letters are kept in
    // capitals whatever the caps state, and control keys are codes below 32. Drawing finds the key
    // by searching for this code, so a code may appear only once in a layout.
    u8 lastchar;
    // The caller's buffer, edited in place with each key. It must hold a terminated string from
    // the start, since the first draw prints it and the first key measures it.
    char* text;
    // Its meaning depends on the type. In the number layout it bounds the value, so 65535 needs a
    // buffer of 6 bytes for five digits and the terminator. In the other layouts it is the
    // greatest length, and the buffer needs max_size + 1 bytes.
    s32 max_size;
    u8 flags;  // bit 0 capitals, bit 1 a key is highlighted
    KeyboardType type;
    // The key registration is identified by the address of this member. It must be unregistered
    // before the record is reused, and the record must not be moved or copied while the keyboard
    // is open.
    buttonAction action;
    void (*CallBack)(guiObject_t* obj, void* data);
    // Both the callback's argument and a result: leaving with EXIT stores 0 in it, and DONE raises
    // a value below 1 to 1 and keeps a larger one. May be null when the caller needs no result.
    s32* cb_data;
};
typedef guiKeyboard guiKeyboard_t;

enum BarGraphDirection : u8 {
    BAR_HORIZONTAL = 0, BAR_VERTICAL = 1, TRIM_HORIZONTAL = 2, TRIM_INVHORIZONTAL = 3, TRIM_VERTICAL = 4,
};

struct guiBarGraph {
    guiHeader header;
    s16 min, max;
    BarGraphDirection direction;
    s32 (*CallBack)(void* data);
    void* cb_data;
};
typedef guiBarGraph guiBarGraph_t;

struct guiXYGraph {
    guiHeader header;
    s16 min_x, min_y, max_x, max_y;
    u16 grid_x, grid_y;
    s32 (*CallBack)(s32 x, void* data);
    u8 (*point_cb)(s16* x, s16* y, u8 pos, void* data);
    u8 (*touch_cb)(s16 x, s16 y, void* data);
    void* cb_data;
};
typedef guiXYGraph guiXYGraph_t;

// Toolkit state.
extern guiObject_t* objHEAD;
// Null when nothing is selected, which is a normal state: the next UP or DOWN then asks for the
// first choice through GUI_GetNextSelectable(nullptr).
extern guiObject_t* objSELECTED;
// The widget between its press and its release. GUI_ObjButton sets it before calling the widget
// and clears it after a release; GUI_TouchRelease uses it to find whom to release.
extern guiObject_t* objTOUCHED;
// Non-null means a dialog is open. The keyboard's key handler then declines every key, and EXIT in
// the navigation handler closes the dialog instead of dropping the selection.
extern guiObject_t* objDIALOG;
// The button that answers for a dialog when EXIT is pressed, or when ENTER is pressed with nothing
// selected.
extern guiObject_t* objModalButton;
extern guiObject_t* previous_selected_obj;
extern u8 FullRedraw;

// List and drawing.
void connect_object(guiObject_t* obj);
void GUI_DrawObject(guiObject_t* obj);
void GUI_DrawObjects(void);
// The arguments are signed because callers clear a margin around a widget: an image at column 0
// passes x = -1.
void GUI_DrawBackground(int x, int y, int w, int h);
void _GUI_Redraw(guiObject_t* obj);
void GUI_RedrawAllObjects(void);
void _GUI_RedrawUnderlyingObjects(u16 x, u16 y, u16 w, u16 h);
void GUI_HideObjects(guiObject_t* headObj, guiObject_t* modalObj);
void GUI_RefreshScreen(void);
void GUI_DrawScreen(void);
u8 GUI_IsEmpty(void);
void GUI_GetSize(guiObject_t* obj, int* width, int* height);
// Whether `obj` is linked into the current list.
bool GUI_IsInList(const guiObject_t* obj);

// Removal and visibility.
void GUI_RemoveObj(guiObject_t* obj);
void GUI_RemoveAllObjects(void);
void GUI_RemoveHierObjects(guiObject_t* obj);
void GUI_SetHidden(guiObject_t* obj, u8 state);
guiObject_t* GUI_IsModal(void);

// Selection.
guiObject_t* GUI_GetSelected(void);
void GUI_SetSelected(guiObject_t* obj);
void GUI_SetSelectable(guiObject_t* obj, u8 selectable);
void GUI_Select1stSelectableObj(void);
// Accepts null for "nothing selected yet". The result may be null or the same widget again, and
// the caller has to check for both before changing the selection.
guiObject_t* GUI_GetNextSelectable(guiObject_t* origObj);
guiObject_t* GUI_GetPrevSelectable(guiObject_t* origObj);
void GUI_SelectionNotify(void (*select_cb)(guiObject_t* obj));

// Input routing.
void GUI_HandleButtons(u8 enable);
void GUI_HandleModalButtons(u8 enable);
// Returns 1 when the widget used the key. On 0 the navigation handler leaves the key unclaimed,
// unless a modal widget is open.
u8 GUI_ObjButton(guiObject_t* obj, u32 button, unsigned flags);
void GUI_TouchRelease(void);
void GUI_HandleInput(int source, int value);
u8 coords_in_box(const guiBox* box, const touch* coords);

// Label, button, text select, rectangle, image, scrollbar.
guiObject_t* GUI_CreateLabelBox(guiLabel_t* label, u16 x, u16 y, u16 width, u16 height, const LabelDesc* desc,
                                const char* (*strCallback)(guiObject_t*, const void*),
                                void (*pressCallback)(guiObject_t*, s8, const void*), const void* data);
void GUI_DrawLabel(guiObject_t* obj);
u8 GUI_TouchLabel(guiObject_t* obj, const touch* coords, s8 press_type);
void GUI_SetLabelDesc(guiLabel_t* label, const LabelDesc* desc);
void GUI_DrawLabelHelper(u16 x, u16 y, u16 w, u16 h, const char* str, const LabelDesc* desc, u8 is_selected);

guiObject_t* GUI_CreateButton(guiButton_t* button, u16 x, u16 y, ButtonType type,
                              const char* (*strCallback)(guiObject_t*, const void*),
                              void (*CallBack)(guiObject_t*, const void*), const void* cb_data);
guiObject_t* GUI_CreateButtonPlateText(guiButton_t* button, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, const char* (*strCallback)(guiObject_t*, const void*),
                                       void (*CallBack)(guiObject_t*, const void*), const void* cb_data);
void GUI_DrawButton(guiObject_t* obj);
u8 GUI_TouchButton(guiObject_t* obj, int press_type);
void GUI_ButtonEnable(guiObject_t* obj, u8 enable);
u16 GUI_ButtonWidth(ButtonType type);
u16 GUI_ButtonHeight(ButtonType type);

guiObject_t* GUI_CreateTextSelectPlate(guiTextSelect_t* select, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, void (*select_cb)(guiObject_t*, void*),
                                       const char* (*value_cb)(guiObject_t*, int, void*), void* cb_data);
guiObject_t* GUI_CreateTextSourcePlate(guiTextSelect_t* select, u16 x, u16 y, u16 width, u16 height,
                                       const LabelDesc* desc, void (*select_cb)(guiObject_t*, void*),
                                       const char* (*value_cb)(guiObject_t*, int, void*),
                                       const char* (*input_value_cb)(guiObject_t*, int, int, void*),
                                       void* cb_data);
void GUI_DrawTextSelect(guiObject_t* obj);
// press_type is unsigned here, while the other handlers take a signed one. GUI_ObjButton casts its
// value, so a release arrives as 255, and comparing the parameter directly with -1 would never
// match.
u8 GUI_PressTextSelect(guiObject_t* obj, u32 button, u8 press_type);
u8 GUI_TouchTextSelect(guiObject_t* obj, const touch* coords, s8 press_type);
void GUI_TextSelectEnable(guiTextSelect_t* select, u8 enable);
u8 GUI_IsTextSelectEnabled(guiObject_t* obj);
void GUI_TextSelectEnablePress(guiTextSelect_t* select, u8 enable);
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep, u8* changed);

guiObject_t* GUI_CreateRect(guiRect_t* rect, u16 x, u16 y, u16 width, u16 height, const LabelDesc* desc);
void GUI_DrawRect(guiObject_t* obj);

guiObject_t* GUI_CreateImageOffset(guiImage_t* image, u16 x, u16 y, u16 width, u16 height, u16 x_off, u16 y_off,
                                   const char* file, void (*CallBack)(guiObject_t*, s8, const void*),
                                   const void* cb_data);
void GUI_DrawImage(guiObject_t* obj);
u8 GUI_TouchImage(guiObject_t* obj, const touch* coords, s8 press_type);
void GUI_ReplaceImage(guiImage_t* image, const char* file, u16 x_off, u16 y_off);
void _GUI_ChangeImage(guiImage_t* image, const char* file, u16 x_off, u16 y_off, u8 replace);

guiObject_t* GUI_CreateScrollbar(guiScrollbar_t* scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                 guiObject_t* parent, int (*press_cb)(guiObject_t*, u8, s8, void*), void* data);
void GUI_DrawScrollbar(guiObject_t* obj);
void GUI_SetScrollbar(guiScrollbar_t* scrollbar, u8 pos);

// Scrollable lists.
guiObject_t* GUI_CreateScrollable(guiScrollable_t* scrollable, u16 x, u16 y, u16 width, u16 height, u16 row_height,
                                  u8 item_count, int (*row_cb)(int absrow, int relrow, int y, void* data),
                                  guiObject_t* (*getobj_cb)(int relrow, int col, void* data),
                                  int (*size_cb)(int absrow, void* data), void* data);
void GUI_DrawScrollable(guiObject_t* obj);
void GUI_RemoveScrollableObjs(guiObject_t* obj);
guiScrollable_t* GUI_FindScrollableParent(guiObject_t* obj);
guiObject_t* GUI_ScrollableGetNextSelectable(guiScrollable_t* scrollable, guiObject_t* obj);
guiObject_t* GUI_ScrollableGetPrevSelectable(guiScrollable_t* scrollable, guiObject_t* obj);
guiObject_t* GUI_ShowScrollableRowCol(guiScrollable_t* scrollable, int absrow, int col);
guiObject_t* GUI_ShowScrollableRowOffset(guiScrollable_t* scrollable, int row_idx);
int GUI_ScrollableGetObjRowOffset(guiScrollable_t* scrollable, guiObject_t* obj);
guiObject_t* GUI_GetScrollableObj(guiScrollable_t* scrollable, int row, int col);
int GUI_ScrollableCurrentRow(guiScrollable_t* scrollable);
int GUI_ScrollableVisibleRows(guiScrollable_t* scrollable);

// Dialogs and the on-screen keyboard.
guiObject_t* GUI_CreateDialog(guiDialog_t* dialog, u16 x, u16 y, u16 width, u16 height, const char* title,
                              const char* (*string_cb)(guiObject_t* obj, void* data),
                              void (*CallBack)(u8 state, void* data), DialogType dgType, void* data);
void GUI_DrawDialog(guiObject_t* obj);
void GUI_DialogDrawBackground(int x, int y, int w, int h);
// EXIT in the navigation handler closes the open dialog through this with state 0.
void DialogClose(guiObject_t* obj, u8 state);
// Prints a dialog's text once it is complete: the one place every dialog
// text passes on its way to the screen.
void show_dialog_text(guiDialog_t* dialog, const char* text);

guiObject_t* GUI_CreateKeyboard(guiKeyboard_t* keyboard, KeyboardType type, char* text, s32 max_size,
                                void (*CallBack)(guiObject_t* obj, void* data), s32* cb_data);
void GUI_DrawKeyboard(guiObject_t* obj);
u8 GUI_TouchKeyboard(guiObject_t* obj, const touch* coords, s8 press_type);

// Bar graph and XY graph.
guiObject_t* GUI_CreateBarGraph(guiBarGraph_t* graph, u16 x, u16 y, u16 width, u16 height, s16 min, s16 max,
                                BarGraphDirection direction, s32 (*CallBack)(void* data), void* cb_data);
void GUI_DrawBarGraph(guiObject_t* obj);
guiObject_t* GUI_CreateXYGraph(guiXYGraph_t* graph, u16 x, u16 y, u16 width, u16 height, s16 min_x, s16 min_y,
                               s16 max_x, s16 max_y, u16 gridx, u16 gridy, s32 (*CallBack)(s32 x, void* data),
                               u8 (*point_cb)(s16* x, s16* y, u8 pos, void* data),
                               u8 (*touch_cb)(s16 x, s16 y, void* data), void* cb_data);
void GUI_DrawXYGraph(guiObject_t* obj);

// Within the toolkit.
void gui_select_font(u8 font);  // 0 is the normal font
// Blank cells in the normal font, clipped to the screen; nothing for an empty box.
void gui_blank(int x, int y, int w, int h);
// Text at a cell, a whole line of it in one chip transfer; newlines return to x.
void gui_print(u16 x, u16 y, const char* str);
// Clears a widget of `size` bytes, gives it its type, box and flags, and links it last.
guiObject_t* gui_create_object(guiObject_t* obj, size_t size, GUIType type, const guiBox& box, u8 flags);
// Drops the selection and tells the page.
void gui_clear_selection(void);
void dialog_remove_cleanup(guiObject_t* obj);
void keyboard_remove_cleanup(guiObject_t* obj);
