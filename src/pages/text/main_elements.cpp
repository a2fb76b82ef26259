// Main-page element kinds and the blob packing: bits 0-8 x, 9-17 y, 18-21 the
// kind, little-endian.
#include "pages/text/main_elements.h"

namespace {
// Position and kind form a 22-bit value spread over three bytes: blob joins the bytes, the getters
// cut fields out, and ELEM_SET writes them back. GetWidgetLoc builds on these to give a rectangle
// for drawing. An element at 0, 0 counts as unused, and MAINPAGE_FindNextElem takes the first such
// element as the end of the layout.
constexpr const char* kNames[ELEM_LAST] = {"Small-box", "Big-box", "Toggle", "Bargraph", "V-trim",
                                           "H-trim",    "Model",   "Battery", "TxPower"};

// The model icon's 52 by 36 exceeds the 24 by 12 screen, so GetWidgetLoc has it clipped.
constexpr u8 kSizes[ELEM_LAST][2] = {{6, 1}, {6, 1}, {8, 11}, {1, 4}, {1, 9}, {11, 1}, {52, 36}, {4, 1}, {2, 1}};
constexpr u16 kCols = 24, kLines = 12;

u32 blob(const struct elem& e) { return e.blob[0] | (e.blob[1] << 8) | (static_cast<u32>(e.blob[2]) << 16); }
}  // namespace

const char* GetElemName(unsigned type) { return type < ELEM_LAST ? kNames[type] : ""; }

unsigned ELEM_X(const struct elem& e) { return blob(e) & 0x1ff; }
unsigned ELEM_Y(const struct elem& e) { return (blob(e) >> 9) & 0x1ff; }
unsigned ELEM_TYPE(const struct elem& e) { return (blob(e) >> 18) & 0x0f; }

void ELEM_SET(struct elem& e, unsigned x, unsigned y, unsigned type) {
    // x 5, y 3 and type 2 give 0x080605, stored as the bytes 05, 06, 08.
    const u32 v = (x & 0x1ff) | ((y & 0x1ff) << 9) | ((type & 0x0f) << 18);
    e.blob[0] = static_cast<u8>(v);
    e.blob[1] = static_cast<u8>(v >> 8);
    e.blob[2] = static_cast<u8>(v >> 16);
}

void GetElementSize(unsigned type, u16* w, u16* h) {
    *w = type < ELEM_LAST ? kSizes[type][0] : 0;
    *h = type < ELEM_LAST ? kSizes[type][1] : 0;
}

void AdjustIconSize(u16* x, u16* y, u16* w, u16* h) {
    // Past the edge, the subtractions below would go negative and wrap in a u16.
    if (*x >= kCols || *y >= kLines) {
        *w = *h = 0;
        return;
    }
    // At column 10 a width of 52 becomes 14.
    if (*x + *w > kCols) *w = static_cast<u16>(kCols - *x);
    if (*y + *h > kLines) *h = static_cast<u16>(kLines - *y);
}

int GetWidgetLoc(const struct elem* e, u16* x, u16* y, u16* w, u16* h) {
    const unsigned type = ELEM_TYPE(*e);
    if (!ELEM_USED(*e) || type >= ELEM_LAST) return 0;
    *x = static_cast<u16>(ELEM_X(*e));
    *y = static_cast<u16>(ELEM_Y(*e));
    GetElementSize(type, w, h);
    if (type == ELEM_MODELICO) AdjustIconSize(x, y, w, h);
    return 1;
}

namespace {
// Applied to both sides of the comparison, so asking for a big box finds small ones too.
unsigned kind(unsigned type) {
    if (type == ELEM_BIGBOX) return ELEM_SMALLBOX;
    return type == ELEM_HTRIM ? ELEM_VTRIM : type;
}
}  // namespace

int MAINPAGE_FindNextElem(unsigned type, int idx) {
    for (int i = idx < 0 ? 0 : idx; i < NUM_ELEMS; ++i) {
        const struct elem& e = Model.pagecfg2.elem[i];
        if (!ELEM_USED(e)) break;
        if (kind(ELEM_TYPE(e)) == kind(type)) return i;
    }
    return -1;
}
