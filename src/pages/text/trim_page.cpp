// The trim list and its editor: source, step, buttons and position switch
// of the six trims.
#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
// Shows the trims in a list whose rows change the trim step straight in the model, and opens an
// editor for one trim when its source button is pressed. The editor works on a copy in pagemem
// that PAGE_TrimEditInit fills; its callbacks change that copy, and save_cb writes it back to the
// model. Both screens step and format the trim size through step_text. Number and source texts are
// built in the shared tempstring, so they last only until something else is written there.
constexpr int kSteps = TRIM_3POS;  // positions 0..193
// Kept outside pagemem and gui_objs, so the row selected in the list is still known after a visit
// to the editor.
u16 current_selected;

// Position 0..3 are the switch kinds, 4..193 the steps 1..190.
int step_index(u8 step) { return (step + 3) % kSteps; }
// The inverse of step_index, so the two must change together: index 0 gives 190 % 194 + 1 = 191,
// index 3 gives 194, index 4 wraps round to 1 and index 193 gives 190.
u8 step_of(int index) { return static_cast<u8>((index + 190) % kSteps + 1); }

// With dir 0 this only formats. Otherwise the value moves by 1, or by 5 on a long step, along the
// reordered positions, so going down from step 1 (position 4) reaches the switch kind stored as
// 194 (position 3).
const char* step_text(u8* step, int dir) {
    u8 changed = 0;
    const int index = GUI_TextSelectHelper(step_index(*step), 0, kSteps - 1, static_cast<s8>(dir), 1, 5, &changed);
    if (changed) *step = step_of(index);
    switch (*step) {
    case TRIM_ONOFF: return "On/Off";
    case TRIM_TOGGLE: return "Toggle";
    case TRIM_MOMENTARY: return "Momentary";
    case TRIM_3POS: return "3 Pos";
    default: break;
    }
    // Steps below 100 are tenths and those from 100 up are whole numbers: 25 shows "2.5", 99 shows
    // "9.9", 100 shows "10" and 190 shows "100".
    if (*step < 100) tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d.%d", *step / 10, *step % 10);
    else tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *step - 90);
    return tempstring;
}

// The data pointer is a small integer in disguise and must never be dereferenced: the trim number
// in the list, 0 or 1 in the editor.
unsigned index_of(const void* data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }

// The trim list.
const char* list_step_cb(guiObject_t*, int dir, void* data) { return step_text(&Model.trims[index_of(data)].step, dir); }

const char* source_cb(guiObject_t*, const void* data) {
    return INPUT_SourceName(tempstring, MIXER_MapChannel(Model.trims[index_of(data)].src));
}

// The trim number goes along as the page argument, which PAGE_TrimEditInit uses as its index into
// Model.trims.
void edit_cb(guiObject_t*, const void* data) { PAGE_PushByID(PAGEID_TRIMEDIT, static_cast<int>(index_of(data))); }

// absrow picks the trim, relrow the widget slot that shows it. The result 2 stands for the two
// objects that can be selected, the source button and the step; the button name is a plain label.
int list_row_cb(int absrow, int relrow, int y, void*) {
    trim_obj& o = gui_objs.u.trim;
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    const u16 row = static_cast<u16>(y);
    GUI_CreateButtonPlateText(&o.src[relrow], 0, row, 6, 1, &Display.font[LABEL_STYLE_BUTTON], source_cb, edit_cb,
                              data);
    GUI_CreateTextSelectPlate(&o.item[relrow], 7, row, 9, 1, &Display.font[LABEL_STYLE_TINY], nullptr, list_step_cb,
                              data);
    GUI_CreateLabelBox(&o.name[relrow], 17, row, 8, 1, &Display.font[LABEL_STYLE_TINY], nullptr, nullptr,
                       INPUT_ButtonName(Model.trims[absrow].pos));
    return 2;
}

guiObject_t* list_obj_cb(int relrow, int col, void*) {
    trim_obj& o = gui_objs.u.trim;
    // Even columns give the button, odd ones the step. A col of -1 has its low bit set too and so
    // gives the step, the last object of the row.
    return (col & 1) ? &o.item[relrow].header : &o.src[relrow].header;
}

// The editor, on a copy until Save.
Trim& edited(void) { return pagemem.u.trim_page.trim; }

// The next button in the direction of travel that is not marked absent; the
// old one when there is none before the end of the range.
u8 step_button(u8 button, int dir) {
    // dir must be 1 or -1: with 0 the loop would never get past an absent button. Button b owns
    // bit b - 1 of ignore_buttons, so with bit 3 set a step up from button 3 skips 4 and lands on
    // 5. BUT_NONE is tested first and never reaches the shift.
    for (int b = button + dir; b >= BUT_NONE && b < BUT_LAST; b += dir)
        if (b == BUT_NONE || !(Transmitter.ignore_buttons & (1u << (b - 1)))) return static_cast<u8>(b);
    return button;
}

const char* button_cb(guiObject_t*, int dir, void* data) {
    // edit_row_cb passes 1 for the "Trim +" row and 0 for "Trim -".
    u8& button = index_of(data) ? edited().pos : edited().neg;
    if (dir) button = step_button(button, dir > 0 ? 1 : -1);
    return INPUT_ButtonName(button);
}

const char* input_cb(guiObject_t*, int dir, void*) {
    u8 changed;
    if (dir) edited().src = static_cast<u8>(INPUT_SelectSource(edited().src, dir, &changed));
    return INPUT_SourceName(tempstring, MIXER_MapChannel(edited().src));
}

const char* input_moved_cb(guiObject_t*, int src, int, void*) {
    u8 changed;
    // The moved input arrives as a raw source and is mapped before it is compared with the stored
    // one; the returned name shows whichever source results.
    edited().src = static_cast<u8>(INPUT_SelectInput(edited().src, static_cast<int>(MIXER_MapChannel(src)), &changed));
    return INPUT_SourceName(tempstring, MIXER_MapChannel(edited().src));
}

const char* edit_step_cb(guiObject_t*, int dir, void*) { return step_text(&edited().step, dir); }

const char* switch_cb(guiObject_t*, int dir, void*) {
    if (dir) edited().sw = static_cast<u8>(INPUT_SelectAbbrevSource(edited().sw, dir));
    return INPUT_SourceNameAbbrevSwitch(tempstring, edited().sw);
}

const char* switch_moved_cb(guiObject_t*, int src, int, void*) {
    edited().sw = static_cast<u8>(src);
    return INPUT_SourceNameAbbrevSwitch(tempstring, edited().sw);
}

// A null moved marks a value that can be stepped but not picked by moving an input; edit_row_cb
// chooses the widget by it.
struct EditRow {
    const char* label;
    const char* (*value)(guiObject_t*, int, void*);
    const char* (*moved)(guiObject_t*, int, int, void*);
};
// The order matters: edit_row_cb knows "Trim +" by its position 3, and PAGE_TrimEditInit passes
// the row count 5 as a literal.
constexpr EditRow kEditRows[] = {
    {"Input", input_cb, input_moved_cb},      {"Trim Step", edit_step_cb, nullptr},
    {"Trim -", button_cb, nullptr},           {"Trim +", button_cb, nullptr},
    {"Switch", switch_cb, switch_moved_cb},
};

int edit_row_cb(int absrow, int relrow, int y, void*) {
    trim2_obj& o = gui_objs.u.trim2;
    const EditRow& r = kEditRows[absrow];
    const u16 row = static_cast<u16>(y);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow == 3));
    GUI_CreateLabelBox(&o.label[relrow], 0, row, 0, 0, &Display.font[LABEL_STYLE_LABEL], nullptr, nullptr, r.label);
    if (r.moved)
        GUI_CreateTextSourcePlate(&o.value[relrow], 13, row, 9, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, r.value,
                                  r.moved, data);
    else
        GUI_CreateTextSelectPlate(&o.value[relrow], 13, row, 9, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, r.value,
                                  data);
    return 1;
}

guiObject_t* edit_obj_cb(int relrow, int, void*) { return &gui_objs.u.trim2.value[relrow].header; }

const char* save_text(guiObject_t*, const void*) { return "Save"; }

void save_cb(guiObject_t*, const void*) {
    // Until this line the model is untouched, so leaving the page any other way drops the edits.
    // The buttons are registered afterwards because neg and pos may have changed.
    Model.trims[pagemem.u.trim_page.index] = edited();
    MIXER_RegisterTrimButtons();
    PAGE_Pop();
}
}  // namespace

void PAGE_TrimInit(int) {
    PAGE_SetModal(0);
    trim_obj& o = gui_objs.u.trim;
    const LabelDesc* title = &Display.font[LABEL_STYLE_TITLE];
    GUI_CreateLabelBox(&o.inputlbl, 0, 0, 7, 1, title, nullptr, nullptr, "Input");
    GUI_CreateLabelBox(&o.steplbl, 7, 0, 10, 1, title, nullptr, nullptr, "Step");
    GUI_CreateLabelBox(&o.trimposlbl, 17, 0, 7, 1, title, nullptr, nullptr, "Trim +");
    ROW_CreateList(&o.scrollable, NUM_TRIMS, list_row_cb, list_obj_cb, nullptr, &current_selected);
}

void PAGE_TrimEditInit(int page) {
    trim_page& s = pagemem.u.trim_page;
    // page must be a valid index into Model.trims. Index and copy are set before the rows are
    // created, since the row callbacks read the copy and save_cb needs the index.
    s.index = static_cast<u8>(page);
    s.trim = Model.trims[page];
    trim2_obj& o = gui_objs.u.trim2;
    GUI_CreateLabelBox(&o.header, 0, 0, 0, 0, &Display.font[LABEL_STYLE_TITLE], nullptr, nullptr, "Edit");
    GUI_CreateButtonPlateText(&o.save, 13, 0, 8, 1, &Display.font[LABEL_STYLE_BUTTON], save_text, save_cb, nullptr);
    ROW_CreateList(&o.scrollable, 5, edit_row_cb, edit_obj_cb);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.scrollable, 0));
}
