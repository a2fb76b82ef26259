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
