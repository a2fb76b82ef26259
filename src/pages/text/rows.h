// Pages of labelled rows: one table of row descriptors and one builder, so a
// page is its table and its value callbacks.
#pragma once
#include "common.h"
#include "gui/gui.h"

struct RowDesc {
    const char* label;  // null (and no label_cb): the value field takes the whole row
    const char* (*value)(guiObject_t* obj, int dir, void* data);
    void (*press)(guiObject_t* obj, void* data);  // ENT, or null
    // A moved stick or switch picks a source, or null.
    const char* (*input)(guiObject_t* obj, int src, int value, void* data);
    // A label that depends on the row (given data), in place of `label`.
    const char* (*label_cb)(guiObject_t* obj, const void* data);
};

// Where a row's label and value field go: the value's right edge stays on
// screen.
constexpr u16 ROW_LABEL_WIDTH = 13;
constexpr u16 ROW_VALUE_X = 14;
constexpr u16 ROW_VALUE_WIDTH = 9;

// The label and the value field of row `desc` at line y; data is handed to
// both callbacks.
void ROW_Build(const RowDesc& desc, guiLabel_t* label, guiTextSelect_t* select, int y, void* data);

// The page's list under the header line: the whole width, a line a row
// unless size_cb says more. With `selected`, the page keeps the selected row
// there across the pages it opens.
void ROW_CreateList(guiScrollable_t* list, int count, int (*row_cb)(int absrow, int relrow, int y, void* data),
                    guiObject_t* (*getobj_cb)(int relrow, int col, void* data) = nullptr,
                    int (*size_cb)(int absrow, void* data) = nullptr, u16* selected = nullptr);

// A number field stepped by ROW_NumberValue, shown as its number; a row's
// data points at one.
enum RowNumberType : u8 { ROW_U8, ROW_S8, ROW_U16 };
struct RowNumber {
    void* field;
    s16 min, max;
    u8 step, longstep;  // ROTATE and a held key
    RowNumberType type;
    void (*changed)(int value);  // after a change, or null
};
const char* ROW_NumberValue(guiObject_t* obj, int dir, void* data);
// A row's data pointing at its number.
inline void* ROW_NumberData(const RowNumber& number) { return const_cast<RowNumber*>(&number); }

// A value stepped within min..max; 1 in *changed when it moved.
s32 ROW_Step(s32 value, s32 min, s32 max, int dir, u8* changed);
// An entry of a text table stepped within it, shown as its text.
const char* ROW_Choice(u8* value, int dir, const char* const* texts, int count, u8* changed);
// The number in tempstring.
const char* ROW_Number(s32 value);
// Millivolts in tempstring as volts with two decimals ("%2d.%02dV").
const char* ROW_Volts(s32 mv);
// str fitted to `width` columns: a longer one is cut and ends in "..".
const char* ROW_Fit(const char* str, unsigned width);

// A source byte stepped over every source and shown by name; ENT inverts it
// (when set); a moved input selects itself.
const char* ROW_Source(u8* src, int dir);
void ROW_SourceInvert(guiObject_t* obj, u8* src);
void ROW_SourcePick(guiObject_t* obj, u8* src, int new_source);
