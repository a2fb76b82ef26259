// Text on the display chip: one address command and one burst per string,
// with the row-height commands that keep the chip's rows in step with the
// lines written in the big font.
#include <string.h>

#include "screen/text/lcd.h"
#include "target/drivers/display/spi/video_ia9211.h"

font_str cur_str = {default_font, 0, 0, 0, 0};
u16 is_double_row;

namespace {

// A double-height line above `line` takes two lines but one chip row.
u8 chip_row(unsigned line) {
    u8 double_line = 0;
    for (unsigned l = 0; l < line; ++l)
        if (is_double_row & (1u << l)) ++double_line;
    return static_cast<u8>(line - double_line);
}

void set_row_height(unsigned line, u8 row) {
    const u16 bit = static_cast<u16>(1u << line);
    const bool big = cur_str.font.zoom > 1;
    if ((is_double_row & bit) && !big) {
        is_double_row = static_cast<u16>(is_double_row & ~bit);
        LCD_Cmd(IA9211_ROW_SINGLE | row);
    } else if (!(is_double_row & bit) && big) {
        is_double_row = static_cast<u16>(is_double_row | bit);
        LCD_Cmd(IA9211_ROW_DOUBLE | row);
    }
}

}  // namespace

u8 lcd_string_length(const char* str) {
    u8 n = 0;
    while (str[n] && n * cur_str.font.zoom < LCD_WIDTH) ++n;
    return n;
}

void lcd_convert_string(const char* str, u8 length, u8* out) {
    for (u8 i = 0; i < length; ++i) out[i] = IA9211_map_char(static_cast<u8>(str[i]));
}

void lcd_show_string(const char* str, unsigned line, s8 pos, u16 color) {
    u8 length = lcd_string_length(str);
    const u8 zoom = cur_str.font.zoom;
    if (pos < 0) pos = static_cast<s8>(LCD_WIDTH - length * zoom);
    if (line >= LCD_HEIGHT || pos >= static_cast<s8>(LCD_WIDTH)) return;
    const u8 row = chip_row(line);
    set_row_height(line, row);
    if (pos + length * zoom > static_cast<int>(LCD_WIDTH))
        length = static_cast<u8>(zoom > 1 ? (LCD_WIDTH - pos) / 2 : LCD_WIDTH - pos);
    const u8 column = static_cast<u8>(zoom > 1 ? pos / 2 : pos);
    LCD_Cmd(static_cast<u16>(IA9211_ADDRESS | (column + row * IA9211_ROW_PITCH)));
    u8 burst[LCD_WIDTH + 2];
    burst[0] = color == IA9211_WHITE ? IA9211_BURST_WHITE : IA9211_BURST_COLOUR;
    lcd_convert_string(str, length, burst + 1);
    burst[length + 1] = IA9211_BURST_END;
    LCD_CMDLength(burst, static_cast<u8>(length + 2));
}

void lcd_show_line(const char* str, unsigned line, u8 align, u16 color) {
    const size_t length = strlen(str);
    if (line >= LCD_HEIGHT || length > LCD_WIDTH) return;
    size_t start = 0;
    if (align == 1) start = (LCD_WIDTH - length) / 2;
    else if (align > 1) start = LCD_WIDTH - length;
    char text[LCD_WIDTH + 1];
    memset(text, ' ', LCD_WIDTH);
    memcpy(text + start, str, length);
    text[LCD_WIDTH] = 0;
    lcd_show_string(text, line, 0, color);
}
