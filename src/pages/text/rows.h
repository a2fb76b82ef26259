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

// A value stepped within min..max; 1 in *changed when it moved.
s32 ROW_Step(s32 value, s32 min, s32 max, int dir, u8* changed);
// An entry of a text table stepped within it, shown as its text.
const char* ROW_Choice(u8* value, int dir, const char* const* texts, int count, u8* changed);
// The number in tempstring.
const char* ROW_Number(s32 value);
// str fitted to `width` columns: a longer one is cut and ends in "..".
const char* ROW_Fit(const char* str, unsigned width);

// A source byte stepped over every source and shown by name; ENT inverts it
// (when set); a moved input selects itself.
const char* ROW_Source(u8* src, int dir);
void ROW_SourceInvert(guiObject_t* obj, u8* src);
void ROW_SourcePick(guiObject_t* obj, u8* src, int new_source);
