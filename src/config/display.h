// The display look: the named text styles read from media/config.ini.
#pragma once
#include "common.h"

struct LabelDesc {
    u8 font;
    u8 style;
    u8 align;
    u16 font_color;
    u16 fill_color;
    u16 outline_color;
};

constexpr int NUM_LABEL_STYLES = 23;

struct Display_t {
    LabelDesc font[NUM_LABEL_STYLES];
};

extern Display_t Display;

void CONFIG_ReadDisplay(void);
