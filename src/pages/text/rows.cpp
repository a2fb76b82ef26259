// The generic row builder and the value helpers the row pages share.
#include "pages/text/rows.h"

#include <string.h>

#include "misc/misc.h"
#include "misc/printf.h"

namespace {
constexpr u16 kLabelWidth = 13;
constexpr u16 kValueX = 14;
constexpr u16 kValueWidth = 9;
}  // namespace

void ROW_Build(const RowDesc& desc, guiLabel_t* label, guiTextSelect_t* select, int y, void* data) {
    u16 x = kValueX, w = kValueWidth;
    if (desc.label)
        GUI_CreateLabelBox(label, 0, static_cast<u16>(y), kLabelWidth, 1, &Display.font[LABEL_STYLE_LABEL], nullptr,
                           nullptr, desc.label);
    else
        x = 1, w = kValueX + kValueWidth - 1;
    GUI_CreateTextSelectPlate(select, x, static_cast<u16>(y), w, 1, &Display.font[LABEL_STYLE_TEXTSEL], desc.press,
                              desc.value, data);
}

s32 ROW_Step(s32 value, s32 min, s32 max, int dir, u8* changed) {
    return GUI_TextSelectHelper(value, min, max, static_cast<s8>(dir), 1, 1, changed);
}

const char* ROW_Choice(u8* value, int dir, const char* const* texts, int count, u8* changed) {
    *value = static_cast<u8>(ROW_Step(*value, 0, count - 1, dir, changed));
    return texts[*value < count ? *value : 0];
}

const char* ROW_Number(s32 value) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", static_cast<int>(value));
    return tempstring;
}

const char* ROW_Fit(const char* str, unsigned width) {
    if (strlen(str) <= width) return str;
    if (str != tempstring) strlcpy(tempstring, str, TEMPSTRING_SIZE);
    strlcpy(tempstring + width - 2, "..", 3);
    return tempstring;
}
