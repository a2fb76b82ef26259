// Main-page element kinds and the blob packing: bits 0-8 x, 9-17 y, 18-21 the
// kind, little-endian.
#include "pages/text/main_elements.h"

namespace {
constexpr const char* kNames[ELEM_LAST] = {"Small-box", "Big-box", "Toggle", "Bargraph", "V-trim",
                                           "H-trim",    "Model",   "Battery", "TxPower"};

u32 blob(const struct elem& e) { return e.blob[0] | (e.blob[1] << 8) | (static_cast<u32>(e.blob[2]) << 16); }
}  // namespace

const char* GetElemName(unsigned type) { return type < ELEM_LAST ? kNames[type] : ""; }

unsigned ELEM_X(const struct elem& e) { return blob(e) & 0x1ff; }
unsigned ELEM_Y(const struct elem& e) { return (blob(e) >> 9) & 0x1ff; }
unsigned ELEM_TYPE(const struct elem& e) { return (blob(e) >> 18) & 0x0f; }

void ELEM_SET(struct elem& e, unsigned x, unsigned y, unsigned type) {
    const u32 v = (x & 0x1ff) | ((y & 0x1ff) << 9) | ((type & 0x0f) << 18);
    e.blob[0] = static_cast<u8>(v);
    e.blob[1] = static_cast<u8>(v >> 8);
    e.blob[2] = static_cast<u8>(v >> 16);
}
