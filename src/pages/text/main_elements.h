// The elements of the main-page layout: their kinds, names and the packing
// of a position and kind into an element's three blob bytes.
#pragma once
#include "common.h"
#include "config/model.h"

enum ElemType : u8 {
    ELEM_SMALLBOX, ELEM_BIGBOX, ELEM_TOGGLE, ELEM_BAR, ELEM_VTRIM, ELEM_HTRIM,
    ELEM_MODELICO, ELEM_BATTERY, ELEM_TXPOWER, ELEM_LAST,
};

// Empty for ELEM_LAST and above.
const char* GetElemName(unsigned type);

unsigned ELEM_X(const struct elem& e);
unsigned ELEM_Y(const struct elem& e);
unsigned ELEM_TYPE(const struct elem& e);
// x and y keep their low 9 bits, the type its low 4.
void ELEM_SET(struct elem& e, unsigned x, unsigned y, unsigned type);
inline bool ELEM_USED(const struct elem& e) { return ELEM_X(e) || ELEM_Y(e); }

// Width and height in cells; 0 by 0 for an unknown type.
void GetElementSize(unsigned type, u16* w, u16* h);
// Clips an icon's size to the screen.
void AdjustIconSize(u16* x, u16* y, u16* w, u16* h);
// Position and size of an element; 0 for an empty one or an unknown type.
int GetWidgetLoc(const struct elem* e, u16* x, u16* y, u16* w, u16* h);
// The first occupied element at or after idx of type's kind (big boxes count
// as small boxes, horizontal trims as vertical ones); -1 for none.
int MAINPAGE_FindNextElem(unsigned type, int idx);
