// The text display: 24 columns by 12 lines of character cells, a normal font
// of one cell per character and a big font of two columns per character that
// turns its line into a double-height line covering the line below. The
// graphic operations exist for the widget code and draw nothing here.
#pragma once
#include "common.h"

constexpr unsigned LCD_WIDTH = 24;   // columns
constexpr unsigned LCD_HEIGHT = 12;  // lines

struct font_def {
    u8 idx;   // the font number callers see
    u8 zoom;  // cells per character
};
inline constexpr font_def default_font = {1, 1};
inline constexpr font_def big_font = {2, 2};

// The one text cursor.
struct font_str {
    font_def font;
    unsigned x_start;  // the column a newline returns to
    unsigned x;
    unsigned y;
    u16 color;
};
extern font_str cur_str;
// Bit n: line n is a double-height line on the chip.
extern u16 is_double_row;

// Drawing interface.
void LCD_Init(void);
void LCD_Clear(unsigned i);
unsigned LCD_SetFont(unsigned idx);
unsigned LCD_GetFont(void);
u8 FONT_GetFromString(const char* value);
void LCD_SetFontColor(u16 color);
void LCD_SetXY(unsigned x, unsigned y);
void LCD_PrintCharXY(unsigned x, unsigned y, u32 c);
void LCD_PrintChar(u32 c);
void LCD_PrintString(const char* str);
void LCD_PrintStringXY(unsigned x, unsigned y, const char* str);
void LCD_GetCharDimensions(u32 c, u16* w, u16* h);
void LCD_GetStringDimensions(const char* str, u16* w, u16* h);
void LCD_FillRect(u16 x, u16 y, u16 w, u16 h, u16 color);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
void LCD_Contrast(unsigned contrast);
void LCD_DrawFastVLine(s16 x, s16 y, s16 h, u16 color);
void LCD_DrawFastHLine(u16 x, u16 y, u16 w, u16 color);
void LCD_DrawLine(u16 x0, u16 y0, u16 x1, u16 y1, u16 color);
void LCD_DrawRect(u16 x, u16 y, u16 w, u16 h, u16 color);
void LCD_DrawWindowedImageFromFile(u16 x, u16 y, const char* file, s16 w, s16 h, u16 x_off, u16 y_off);
void LCD_DrawStart(u16 x0, u16 y0, u16 x1, u16 y1, u8 mode);
void LCD_DrawStop(void);
u8 LCD_ImageIsTransparent(const char* file);
u8 LCD_ImageDimensions(const char* file, u16* w, u16* h);
void SPITouch_Init(void);

// Text on the chip: whole strings in one transfer, only the cells that
// change. After the chip's reset every cell counts as changed.
void lcd_forget_cells(void);
// Between these, what is written on `line` is collected and sent at the
// end, so a widget that blanks its box and writes over it sends only what
// differs from the screen; the calls nest.
void lcd_compose(unsigned line);
void lcd_compose_end(void);
// Chip row `row` in double height or single, sent after the line being
// composed.
void lcd_row_height(u8 row, bool big);
// Between these, the whole screen is drawn into the driver's copy and then
// sent as the cells and row heights that differ from the screen before: a
// redraw that clears the screen first sends no blanks it then overwrites.
void lcd_frame(void);
void lcd_frame_end(void);
u8 lcd_string_length(const char* str);
void lcd_convert_string(const char* str, u8 length, u8* out);
// A negative `pos` right-aligns; the text is cut at the right edge.
void lcd_show_string(const char* str, unsigned line, s8 pos, u16 color);
// align 0 left, 1 centred, anything else right.
void lcd_show_line(const char* str, unsigned line, u8 align, u16 color);

// Video controls.
void VIDEO_Enable(int on);
void VIDEO_SetChannel(int ch);
void VIDEO_Contrast(int contrast);
void VIDEO_Brightness(int brightness);
u8 VIDEO_GetStandard(void);
void VIDEO_SetStandard(u8 standard);
