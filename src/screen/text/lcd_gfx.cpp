// The drawing interface over the text routines: fonts, the cursor, blank
// filling, the USB screen. Graphic operations draw nothing on a character
// display; they exist so the widget code can call them.
#include <string.h>

#include "misc/misc.h"
#include "screen/text/lcd.h"
#include "target/drivers/display/spi/video_ia9211.h"

void LCD_Clear(unsigned) {
    for (unsigned line = 0; line < LCD_HEIGHT; ++line) {
        lcd_row_height(static_cast<u8>(line), false);
        lcd_show_line("", line, 0, 0);
    }
}

unsigned LCD_SetFont(unsigned idx) {
    const unsigned previous = cur_str.font.idx;
    cur_str.font = idx > 1 ? big_font : default_font;
    return previous;
}

unsigned LCD_GetFont(void) { return cur_str.font.idx; }

u8 FONT_GetFromString(const char* value) { return strcmp(value, "big") == 0 ? big_font.idx : default_font.idx; }

void LCD_SetFontColor(u16 color) { cur_str.color = color; }

void LCD_SetXY(unsigned x, unsigned y) {
    cur_str.x_start = x;
    cur_str.x = x;
    cur_str.y = y;
}

// A code point is written as the string of its non-zero bytes, low byte
// first; the cursor then moves one cell, so the next character covers the
// extra glyphs.
void LCD_PrintCharXY(unsigned x, unsigned y, u32 c) {
    // Past the right edge nothing shows; a column of 128 or more must not
    // turn into a negative (right-aligned) position.
    if (x >= LCD_WIDTH) return;
    char text[5] = {};
    for (int i = 0; i < 4 && (c >> (8 * i)) & 0xff; ++i) text[i] = static_cast<char>((c >> (8 * i)) & 0xff);
    lcd_show_string(text, y, static_cast<s8>(x), cur_str.color);
}

void LCD_PrintChar(u32 c) {
    if (c == '\n') {
        cur_str.x = cur_str.x_start;
        cur_str.y += cur_str.font.zoom;
        return;
    }
    LCD_PrintCharXY(cur_str.x, cur_str.y, c);
    cur_str.x += cur_str.font.zoom;
}

void LCD_PrintString(const char* str) {
    while (*str) {
        u32 c;
        str = utf8_to_u32(str, &c);
        if (!str) return;
        LCD_PrintChar(c);
    }
}

void LCD_PrintStringXY(unsigned x, unsigned y, const char* str) {
    LCD_SetXY(x, y);
    LCD_PrintString(str);
}

void LCD_GetCharDimensions(u32, u16* w, u16* h) { *w = *h = cur_str.font.zoom; }

void LCD_GetStringDimensions(const char* str, u16* w, u16* h) {
    u16 lines = 1, column = 0, widest = 0;
    while (*str) {
        u32 c;
        str = utf8_to_u32(str, &c);
        if (!str) break;
        if (c == '\n') {
            ++lines;
            column = 0;
        } else if (++column > widest) {
            widest = column;
        }
    }
    *w = static_cast<u16>(widest * cur_str.font.zoom);
    *h = static_cast<u16>(lines * cur_str.font.zoom);
}

void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16) {
    const u8 zoom = cur_str.font.zoom;
    for (unsigned line = y; line < static_cast<unsigned>(y + h); line += zoom) {
        LCD_SetXY(x, line);
        for (unsigned col = 0; col < w; col += zoom) LCD_PrintChar(' ');
    }
}

void LCD_DrawUSBLogo(int lcd_width, int lcd_height) {
    static const char text[] = "Quorvanel\n   USB";
    LCD_SetFont(big_font.idx);
    LCD_SetFontColor(IA9211_WHITE);
    u16 w, h;
    LCD_GetStringDimensions(text, &w, &h);
    LCD_PrintStringXY(static_cast<unsigned>((lcd_width - w) / 2), static_cast<unsigned>(lcd_height / 2 - 1), text);
}

void LCD_Contrast(unsigned) {}
void LCD_DrawFastVLine(s16, s16, s16, u16) {}
void LCD_DrawFastHLine(u16, u16, u16, u16) {}
void LCD_DrawLine(u16, u16, u16, u16, u16) {}
void LCD_DrawRect(u16, u16, u16, u16, u16) {}
void LCD_DrawWindowedImageFromFile(u16, u16, const char*, s16, s16, u16, u16) {}
void LCD_DrawStart(u16, u16, u16, u16, u8) {}
void LCD_DrawStop(void) {}
u8 LCD_ImageIsTransparent(const char*) { return 0; }

u8 LCD_ImageDimensions(const char*, u16* w, u16* h) {
    *w = *h = 0;
    return 1;
}

// No touch panel on this transmitter.
void SPITouch_Init(void) {}
