// Text on the display chip: one address command and one burst per run of
// changed cells, with the row-height commands that keep the chip's rows in
// step with the lines written in the big font. Every byte to the chip costs
// a busy-wait, so the driver remembers what each chip cell holds and sends
// only the cells a write changes. A full redraw is composed whole and then
// sent as what differs from the screen before.
#include <string.h>

#include "screen/text/lcd.h"
#include "target/drivers/display/spi/video_ia9211.h"

font_str cur_str = {default_font, 0, 0, 0, 0};
u16 is_double_row;

namespace {

// A cell: the chip code, bit 7 set for a colour other than white (codes
// stay below 0x80). Unknown: not written since the chip's reset.
constexpr u8 kColourBit = 0x80, kUnknown = 0xFF;
// Unchanged cells between two changes are sent along up to this many: an
// extra address command and burst framing cost more.
constexpr unsigned kGap = 6;

u8 shown[LCD_HEIGHT][LCD_WIDTH];  // by chip row and column
// Bit n: chip row n is double height on the chip. Known: not since a reset.
u16 double_rows, rows_known;

// The screen of a full redraw, written here while it is drawn.
struct Frame {
    bool on;
    u16 double_rows;
    u8 cells[LCD_HEIGHT][LCD_WIDTH];
} frame;

// The line a widget is drawing: its chip row collected here and sent once.
struct Composed {
    u8 depth;
    bool on;
    u8 line;
    u8 row;
    u8 cells[LCD_WIDTH];
} composed;

bool same_colour(u8 a, u8 b) { return ((a ^ b) & kColourBit) == 0; }

void send_run(u8 row, unsigned column, const u8* cells, unsigned n) {
    LCD_Cmd(static_cast<u16>(IA9211_ADDRESS | (column + row * IA9211_ROW_PITCH)));
    u8 burst[LCD_WIDTH + 2];
    burst[0] = (cells[0] & kColourBit) ? IA9211_BURST_COLOUR : IA9211_BURST_WHITE;
    for (unsigned i = 0; i < n; ++i) burst[i + 1] = static_cast<u8>(cells[i] & ~kColourBit);
    burst[n + 1] = IA9211_BURST_END;
    LCD_CMDLength(burst, static_cast<u8>(n + 2));
    memcpy(&shown[row][column], cells, n);
}

// Cells from `column` on: each run of changed cells of one colour in one
// transfer; cells the chip already holds are not sent.
void send_cells(u8 row, unsigned column, const u8* cells, unsigned n) {
    const u8* const old = &shown[row][column];
    unsigned i = 0;
    while (i < n) {
        if (cells[i] == old[i]) {
            ++i;
            continue;
        }
        unsigned end = i + 1;
        for (unsigned j = end; j < n && j - end < kGap && cells[j] != kUnknown && same_colour(cells[j], cells[i]); ++j)
            if (cells[j] != old[j]) end = j + 1;
        send_run(row, column + i, cells + i, end - i);
        i = end;
    }
}

void put_cells(u8 row, unsigned column, const u8* cells, unsigned n) {
    if (frame.on) memcpy(&frame.cells[row][column], cells, n);
    else send_cells(row, column, cells, n);
}

void flush_composed(void) {
    if (!composed.on) return;
    composed.on = false;
    put_cells(composed.row, 0, composed.cells, LCD_WIDTH);
}

u16 with_row(u16 rows, u8 row, bool big) {
    const u16 bit = static_cast<u16>(1u << row);
    return static_cast<u16>(big ? rows | bit : rows & ~bit);
}

void send_row_height(u8 row, bool big) {
    LCD_Cmd(static_cast<u16>((big ? IA9211_ROW_DOUBLE : IA9211_ROW_SINGLE) | row));
    double_rows = with_row(double_rows, row, big);
    rows_known = static_cast<u16>(rows_known | 1u << row);
}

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
    if (((is_double_row & bit) != 0) == big) return;
    is_double_row = static_cast<u16>(is_double_row ^ bit);
    lcd_row_height(row, big);
}

}  // namespace

void lcd_forget_cells(void) {
    composed = {};
    frame.on = false;
    memset(shown, kUnknown, sizeof shown);
    rows_known = 0;
}

// A row-height command moves the rows below it: the composed line goes out
// first.
void lcd_row_height(u8 row, bool big) {
    flush_composed();
    if (frame.on) frame.double_rows = with_row(frame.double_rows, row, big);
    else send_row_height(row, big);
}

void lcd_frame(void) {
    flush_composed();
    frame.on = true;
    frame.double_rows = double_rows;
    memcpy(frame.cells, shown, sizeof frame.cells);
}

// A row's cells stay in the chip whichever height the row shows.
void lcd_frame_end(void) {
    if (!frame.on) return;
    flush_composed();
    frame.on = false;
    for (u8 row = 0; row < LCD_HEIGHT; ++row) {
        const u16 bit = static_cast<u16>(1u << row);
        if (!(rows_known & bit) || ((frame.double_rows ^ double_rows) & bit)) send_row_height(row, frame.double_rows & bit);
        send_cells(row, 0, frame.cells[row], LCD_WIDTH);
    }
}

void lcd_compose(unsigned line) {
    if (composed.depth++ || line >= LCD_HEIGHT) return;
    composed.on = true;
    composed.line = static_cast<u8>(line);
    composed.row = chip_row(line);
    memcpy(composed.cells, (frame.on ? frame.cells : shown)[composed.row], LCD_WIDTH);
}

void lcd_compose_end(void) {
    if (composed.depth && --composed.depth == 0) flush_composed();
}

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
    u8 cells[LCD_WIDTH];
    lcd_convert_string(str, length, cells);
    if (color != IA9211_WHITE)
        for (u8 i = 0; i < length; ++i) cells[i] |= kColourBit;
    if (composed.on && line == composed.line)
        memcpy(composed.cells + column, cells, length);
    else
        put_cells(row, column, cells, length);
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
