// The text display driver against the display chip model: what the chip
// receives, and what the screen then shows.
#include <string>
#include <vector>

#include "screen/text/lcd.h"
#include "support/board.h"
#include "target/drivers/display/spi/video_ia9211.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

using Frame = std::vector<uint8_t>;

// Each test starts from an initialised chip with the driver in font 1, the font colour set to
// white and an empty frame log. A frame is the run of bytes sent in one chip select period. Tests
// check either the frames, which show what was sent, or the model's text, which shows what the
// screen holds as a result.
class Display : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        SPIFlash_Init();
        LCD_Init();
        LCD_SetFontColor(IA9211_WHITE);
        // Logging starts after LCD_Init, so the set-up frames don't count in a test. A test that
        // wants to see them has to call LCD_Init again.
        chip().keep_frames(true);
        chip().clear_frames();
    }
    static sim::Ia9211& chip() { return board().display; }
    static std::string line(int y) { return chip().text()[y]; }
    static const std::vector<Frame>& frames() { return chip().frames(); }
    // The address commands sent since the last clear.
    static std::vector<uint16_t> addresses() {
        // An address command carries 11 bits: the low three of its first byte, then the whole
        // second byte. The mask drops the command bits, so {0x88, 0x23} gives 35, which is row 1,
        // column 3 at 32 addresses a row.
        std::vector<uint16_t> a;
        for (const Frame& f : frames())
            if (f.size() == 2 && (f[0] & 0xf8) == 0x88) a.push_back(static_cast<uint16_t>((f[0] << 8 | f[1]) & 0x7ff));
        return a;
    }
    static int count(const Frame& wanted) {
        int n = 0;
        // The comparison adds 1 for a frame equal in length and in every byte; a longer frame that
        // merely starts the same way doesn't count.
        for (const Frame& f : frames()) n += f == wanted;
        return n;
    }
};

TEST_F(Display, InitSendsTheChipSetUpInOrderWithPinsIdle) {
    LCD_Init();
    const std::vector<Frame> want = {{0x00}, {0x1E}, {0x22}, {0x32}, {0x49}, {0x52},
                                     {0x90, 0x07}, {0xB0, 0x00}, {0x45}, {0x80, 0xC4}};
    // Only the last ten frames are compared, so the order and the end of the sequence are fixed
    // while anything LCD_Init sends earlier is left open.
    const std::vector<Frame> got(frames().end() - static_cast<long>(want.size()), frames().end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(mcu().gpio[1].level(0)) << "chip select idles high";
    EXPECT_FALSE(chip().video_enable_pin());
    EXPECT_EQ(chip().video_channel(), 7) << "all channel pins low select input 7";
    EXPECT_EQ(LCD_GetFont(), 1u);
}

// Positions are screen columns in both fonts, but a big character takes two of them. From column
// 16 only four of eight big letters fit, and "ab" right-aligned takes four cells and starts at
// column 20.
TEST_F(Display, StringsAreCutAtTheRightEdgeAndNegativePositionsRightAlign) {
    struct Row {
        const char* name;
        unsigned font;
        const char* text;
        unsigned y;
        s8 pos;
        const char* shown;  // line y afterwards
    } rows[] = {
        {"fits", 1, "abc", 0, 2, "  abc                   "},
        {"cut at column 20", 1, "abcdefgh", 1, 20, "                    abcd"},
        {"right-aligned", 1, "abc", 2, -1, "                     abc"},
        {"longer than the screen", 1, "abcdefghijklmnopqrstuvwxyz", 3, 0, "abcdefghijklmnopqrstuvwx"},
        {"big font cut", 2, "abcdefgh", 4, 16, "                a b c d "},
        {"big right-aligned", 2, "ab", 7, -1, "                    a b "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The font stays selected between cases, so each row sets its own.
        LCD_SetFont(r.font);
        lcd_show_string(r.text, r.y, r.pos, IA9211_WHITE);
        EXPECT_EQ(line(static_cast<int>(r.y)), r.shown);
    }
}

// The last valid line is 11 and the last valid column 23. A 25-character lcd_show_line is dropped
// whole, whereas lcd_show_string cuts a long text at the edge.
TEST_F(Display, WritesOutsideTheScreenSendNothing) {
    lcd_show_string("x", 12, 0, IA9211_WHITE);
    lcd_show_string("x", 0, 24, IA9211_WHITE);
    lcd_show_line("x", 12, 0, IA9211_WHITE);
    lcd_show_line("abcdefghijklmnopqrstuvwxy", 0, 0, IA9211_WHITE);
    LCD_PrintCharXY(24, 0, 'x');
    EXPECT_TRUE(frames().empty());
}

TEST_F(Display, APrintedLineLongerThan128CellsNeverWrapsToTheLeft) {
    std::string s(300, 'a');
    s[128] = 'R';  // would land right-aligned as a negative position
    s[256] = 'Z';  // would land at column 0 once the column wraps past 255
    LCD_PrintStringXY(0, 0, s.c_str());
    EXPECT_EQ(line(0), std::string(24, 'a'));
}

// Letters run on from 0x11 for 'A' and 0x51 for 'a', so 'Z' is 0x11 + 25 = 0x2A. 'O' is the
// exception: its place in that run, 0x1F, is the code for characters without a glyph, and it uses
// the zero's 0x00 instead.
TEST_F(Display, CharacterCodesFollowTheChipTable) {
    struct Row {
        char c;
        uint8_t code;
    } rows[] = {
        {' ', 0x10}, {'#', 0x10}, {'_', 0x10}, {'0', 0x00}, {'O', 0x00}, {'9', 0x09}, {'A', 0x11},
        {'N', 0x1E}, {'P', 0x20}, {'Z', 0x2A}, {'a', 0x51}, {'z', 0x6A}, {'?', 0x50}, {'%', 0x73},
        {'!', 0x1F}, {'"', 0x1F}, {'\'', 0x1F}, {'+', 0x1F}, {'@', 0x1F}, {'\\', 0x1F}, {'{', 0x1F},
        {'~', 0x1F}, {'\x7f', 0x1F}, {'\x1f', 0x1F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.c));
        // The cast keeps a char from being sign-extended where char is signed.
        EXPECT_EQ(IA9211_map_char(static_cast<u8>(r.c)), r.code);
    }
    EXPECT_EQ(IA9211_map_char(0xe9), 0x1F);
    lcd_show_string("O0#_!@x", 0, 0, IA9211_WHITE);
    // '#' and '_' turn into blanks, while '!' and '@' share the code that the model reads back as
    // '~'.
    EXPECT_EQ(line(0).substr(0, 7), "00  ~~x") << "the letter O reads back as zero";
}

// Each string costs two frames, an address and a burst. The burst's first byte holds the colour
// (0xC0 for white, 0xC2 for 0x1234), then come the character codes and a closing 0x7F.
TEST_F(Display, BurstFramingCarriesTheColour) {
    lcd_show_string("ab", 1, 3, IA9211_WHITE);
    lcd_show_string("c", 2, 0, 0x1234);
    ASSERT_EQ(frames().size(), 4u);
    EXPECT_EQ(frames()[0], (Frame{0x88, 3 + 32}));
    EXPECT_EQ(frames()[1], (Frame{0xC0, 0x51, 0x52, 0x7F}));
    EXPECT_EQ(frames()[3], (Frame{0xC2, 0x53, 0x7F}));
    EXPECT_FALSE(chip().white(2, 0));
}

// The low byte 0x41 is 'A', and the second glyph lands in the cell to its right. The cursor moves
// on by one only, so the next character overwrites that second glyph.
TEST_F(Display, WideCodePointWritesTwoGlyphsAndAdvancesOneCell) {
    LCD_SetXY(5, 2);
    LCD_PrintChar(0x341);
    EXPECT_EQ(line(2).substr(5, 2), "A~");
    EXPECT_EQ(cur_str.x, 6u);
    LCD_PrintChar('b');
    EXPECT_EQ(line(2).substr(5, 3), "Ab ");
}

TEST_F(Display, ChipRowsFollowDoubleHeightLines) {
    LCD_SetFont(2);
    lcd_show_string("AB", 3, 0, IA9211_WHITE);
    LCD_SetFont(1);
    chip().clear_frames();
    lcd_show_string("x", 5, 0, IA9211_WHITE);
    EXPECT_EQ(addresses(), std::vector<uint16_t>{4 * 32});
    EXPECT_EQ(line(3), "A B                     ");
    EXPECT_EQ(line(4), line(3)) << "a double row covers the line below";
    EXPECT_EQ(line(5), "x                       ");

    chip().clear_frames();
    lcd_show_string("CD", 3, 0, IA9211_WHITE);
    EXPECT_EQ(frames().front(), (Frame{0x98, 0x03})) << "line 3 becomes single height";
    lcd_show_string("y", 5, 0, IA9211_WHITE);
    EXPECT_EQ(addresses(), (std::vector<uint16_t>{3 * 32, 5 * 32}));
    EXPECT_EQ(is_double_row, 0);
}

TEST_F(Display, ClearInTheNormalFontMakesEveryRowSingle) {
    LCD_SetFont(2);
    lcd_show_string("AB", 0, 0, IA9211_WHITE);
    lcd_show_string("CD", 6, 0, IA9211_WHITE);
    LCD_SetFont(1);
    // The font has to be back at 1 before the clear, because the case under test is a clear in the
    // normal font.
    LCD_Clear(0);
    EXPECT_EQ(is_double_row, 0);
    for (int y = 0; y < 12; ++y) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(chip().double_height(y));
        EXPECT_EQ(line(y), std::string(24, ' '));
    }
}

// All cases write to the same line, so each must also blank what the one before left there.
// Centring rounds the left margin down: (24 - 3) / 2 gives 10 columns before the text and 11 after
// it.
TEST_F(Display, WholeLinesAreAlignedWithinTheScreen) {
    struct Row {
        const char* name;
        u8 align;
        const char* shown;
    } rows[] = {
        {"left", 0, "abc                     "},
        {"centred", 1, "          abc           "},
        {"right", 2, "                     abc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        lcd_show_line("abc", 1, r.align, IA9211_WHITE);
        EXPECT_EQ(line(1), r.shown);
    }
}

// Sizes are in screen cells, and the big font doubles both. An empty string has no width but still
// counts as one line, hence a height of 2 in the big font.
TEST_F(Display, StringDimensionsCountTheLongestLineAndTheLines) {
    u16 w, h;
    LCD_GetStringDimensions("ab\ncde", &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    LCD_SetFont(2);
    LCD_GetStringDimensions("ab\ncde", &w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    LCD_GetStringDimensions("", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 2);
}

// LCD_SetFont returns the font that was selected before the call. Numbers outside 1 and 2 are
// brought into range: 5 selects font 2 and 0 selects font 1.
TEST_F(Display, FontSelectionAndConfigurationWords) {
    EXPECT_EQ(LCD_SetFont(5), 1u);
    EXPECT_EQ(LCD_GetFont(), 2u);
    EXPECT_EQ(LCD_SetFont(0), 2u);
    EXPECT_EQ(LCD_GetFont(), 1u);
    EXPECT_EQ(FONT_GetFromString("big"), 2);
    EXPECT_EQ(FONT_GetFromString("default"), 1);
}

TEST_F(Display, FillRectBlanksTheBox) {
    for (unsigned y = 0; y < 4; ++y) lcd_show_string("abcdefgh", y, 0, IA9211_WHITE);
    LCD_FillRect(2, 1, 3, 2, 0);
    EXPECT_EQ(line(0).substr(0, 8), "abcdefgh");
    EXPECT_EQ(line(1).substr(0, 8), "ab   fgh");
    EXPECT_EQ(line(2).substr(0, 8), "ab   fgh");
    EXPECT_EQ(line(3).substr(0, 8), "abcdefgh");
}

// The big font puts its glyphs on even columns: the text placed at column 3
// starts on the chip at column 2.
TEST_F(Display, UsbScreenShowsTheNameAndUsbInTheBigFont) {
    LCD_Clear(0);
    LCD_DrawUSBLogo(24, 12);
    const auto text = chip().text();
    EXPECT_EQ(text[5], "  Q u o r v a n e l     ");
    EXPECT_EQ(text[6], text[5]);
    EXPECT_EQ(text[7], "        U S B           ");
    EXPECT_EQ(text[8], text[7]);
    EXPECT_EQ(text[4], std::string(24, ' '));
    EXPECT_EQ(text[9], std::string(24, ' '));
    EXPECT_EQ(is_double_row, (1u << 5) | (1u << 7));
}

TEST_F(Display, OnlyCellsThatChangeAreSent) {
    struct Row {
        const char* name;
        const char* text;
        u16 color;
        std::vector<Frame> sent;
    } rows[] = {
        {"first write after the reset", "ab 45%", IA9211_WHITE,
         {{0x88, 2 + 32}, {0xC0, 0x51, 0x52, 0x10, 0x04, 0x05, 0x73, 0x7F}}},
        {"the same again", "ab 45%", IA9211_WHITE, {}},
        {"one digit", "ab 46%", IA9211_WHITE, {{0x88, 6 + 32}, {0xC0, 0x06, 0x7F}}},
        {"a short gap goes along", "xb 47%", IA9211_WHITE, {{0x88, 2 + 32}, {0xC0, 0x68, 0x52, 0x10, 0x04, 0x07, 0x7F}}},
        {"a colour change is a change", "xb 47%", 0x1234,
         {{0x88, 2 + 32}, {0xC2, 0x68, 0x52, 0x10, 0x04, 0x07, 0x73, 0x7F}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        chip().clear_frames();
        lcd_show_string(r.text, 1, 2, r.color);
        EXPECT_EQ(frames(), r.sent);
        EXPECT_EQ(line(1).substr(2, 6), r.text);
    }
    std::string wide(24, 'a');
    wide[0] = wide[23] = 'b';
    lcd_show_string(wide.c_str(), 3, 0, IA9211_WHITE);
    chip().clear_frames();
    // Only columns 0 and 23 differ now. The 22 equal cells between them are too long a gap to send
    // along, so each end gets its own address.
    lcd_show_string(std::string(24, 'a').c_str(), 3, 0, IA9211_WHITE);
    EXPECT_EQ(addresses(), (std::vector<uint16_t>{3 * 32, 3 * 32 + 23})) << "far apart: two runs";
    // These two letters are already on the line, so without the reset the write would send
    // nothing. LCD_Init has to make the driver forget which cells it has sent.
    LCD_Init();
    chip().clear_frames();
    lcd_show_string("xb", 1, 2, IA9211_WHITE);
    EXPECT_EQ(frames().size(), 2u) << "after the chip's reset every cell is sent";
}

TEST_F(Display, AComposedLineSendsOnlyWhatDiffersAtTheEnd) {
    lcd_show_string("value 12", 4, 0, IA9211_WHITE);
    chip().clear_frames();
    // Writes to the composed line are held back until the outermost lcd_compose_end. The blanks
    // written first therefore never reach the chip, and only the final '2' to '3' in column 7 is
    // sent.
    lcd_compose(4);
    lcd_show_string("        ", 4, 0, IA9211_WHITE);
    lcd_show_string("x", 6, 0, IA9211_WHITE);  // another line goes out at once
    lcd_compose(4);                            // nested
    lcd_show_string("value 13", 4, 0, IA9211_WHITE);
    lcd_compose_end();
    EXPECT_EQ(frames().size(), 2u) << "only the other line so far";
    lcd_compose_end();
    EXPECT_EQ(frames().back(), (Frame{0xC0, 0x03, 0x7F}));
    EXPECT_EQ(line(4).substr(0, 8), "value 13");

    chip().clear_frames();
    lcd_compose(4);
    lcd_show_string("ab", 4, 0, IA9211_WHITE);
    LCD_SetFont(2);
    // Screen column 4 is chip column 2 on a double row, so "CD" replaces the third and fourth
    // characters of the line.
    lcd_show_string("CD", 4, 4, IA9211_WHITE);  // the row turns double: what came before goes first
    LCD_SetFont(1);
    lcd_compose_end();
    EXPECT_EQ(line(4), "a b C D e   1 3         ") << "the double row shows chip columns 0 to 11";
    EXPECT_EQ(line(5), line(4));
    EXPECT_EQ(frames()[2], (Frame{0x98, 0x44}));
}

// What the chip holds on the twelve lines: codes, colours and row heights.
struct ChipState {
    std::vector<uint8_t> codes;
    std::vector<bool> white, big;
    bool operator==(const ChipState&) const = default;
};

// Cells are stored row by row, 24 to a row, so row 2, column 3 is entry 2 * 24 + 3 = 51. The rows
// are the chip's own.
ChipState state_of(const sim::Ia9211& chip) {
    ChipState s;
    for (int row = 0; row < 12; ++row) {
        s.big.push_back(chip.double_height(row));
        for (int col = 0; col < 24; ++col) {
            s.codes.push_back(chip.code(row, col));
            s.white.push_back(chip.white(row, col));
        }
    }
    return s;
}

// A screen as a full redraw draws it: cleared, then lines in either font.
struct Text {
    unsigned font, line;
    s8 pos;
    const char* text;
    u16 color;
};
// Everything between lcd_frame and lcd_frame_end counts as one change, so the clear doesn't show
// up as traffic of its own. The clear runs in font 1, and font 1 is selected again at the end so
// that a big last line doesn't affect what follows.
void draw_frame(const std::vector<Text>& screen) {
    lcd_frame();
    LCD_SetFont(1);
    LCD_Clear(0);
    for (const Text& t : screen) {
        LCD_SetFont(t.font);
        lcd_show_string(t.text, t.line, t.pos, t.color);
    }
    LCD_SetFont(1);
    lcd_frame_end();
}

// Each pair of neighbouring screens is drawn in sequence, then the second alone after a reset, and
// both must leave the same state. The pairs cover lines turning double, double lines moving, and
// going to and from an empty screen. Two double lines leave ten chip rows in view, yet all twelve
// are compared, so leftovers below the visible part count too.
TEST_F(Display, AFramedRedrawLeavesTheChipAsARedrawAfterItsResetWould) {
    const std::vector<std::vector<Text>> screens = {
        {{1, 0, 0, "Model menu", IA9211_WHITE}, {1, 2, 1, "Model setup", IA9211_WHITE}, {1, 4, 1, "Mixer", 0x1234}},
        {{1, 0, 0, "Model setup", IA9211_WHITE}, {1, 2, 1, "Name", IA9211_WHITE}, {1, 4, 1, "Mixer", IA9211_WHITE}},
        {{2, 0, 0, "12:34", IA9211_WHITE}, {1, 2, 1, "Name", IA9211_WHITE}, {2, 6, -1, "ab", 0x1234}},
        {{1, 0, 0, "12:34", IA9211_WHITE}, {2, 1, 0, "Name", IA9211_WHITE}, {2, 10, 2, "x", IA9211_WHITE}},
        {},
        {{1, 11, 0, "bottom line", IA9211_WHITE}},
    };
    for (size_t i = 1; i < screens.size(); ++i) {
        SCOPED_TRACE(i);
        LCD_Init();
        draw_frame(screens[i - 1]);
        draw_frame(screens[i]);
        const ChipState after_change = state_of(chip());
        const auto text = chip().text();
        LCD_Init();
        draw_frame(screens[i]);
        EXPECT_EQ(after_change, state_of(chip()));
        EXPECT_EQ(text, chip().text());
    }
}

TEST_F(Display, AFramedRedrawSendsOnlyWhatDiffersFromTheScreenBefore) {
    draw_frame({{1, 0, 0, "Model menu", IA9211_WHITE}, {2, 3, 0, "AB", IA9211_WHITE}, {1, 8, 1, "Mixer 12", IA9211_WHITE}});
    chip().clear_frames();
    draw_frame({{1, 0, 0, "Model menu", IA9211_WHITE}, {2, 3, 0, "AB", IA9211_WHITE}, {1, 8, 1, "Mixer 12", IA9211_WHITE}});
    EXPECT_TRUE(frames().empty()) << "the same screen again: nothing";

    // The text starts at column 1, so its last digit is in column 8. The address is 8 + 7 * 32 =
    // 232, which still fits in the second byte.
    draw_frame({{1, 0, 0, "Model menu", IA9211_WHITE}, {2, 3, 0, "AB", IA9211_WHITE}, {1, 8, 1, "Mixer 13", IA9211_WHITE}});
    EXPECT_EQ(frames(), (std::vector<Frame>{{0x88, 8 + 7 * 32}, {0xC0, 0x03, 0x7F}}))
        << "one digit on the line below the double row (chip row 7)";

    chip().clear_frames();
    draw_frame({{1, 0, 0, "Model menu", IA9211_WHITE}, {1, 3, 0, "AB", IA9211_WHITE}, {1, 8, 1, "Mixer 13", IA9211_WHITE}});
    EXPECT_EQ(frames().front(), (Frame{0x98, 0x03})) << "the row height first";
    EXPECT_EQ(line(3), "AB                      ");
    EXPECT_EQ(line(8), " Mixer 13               ");
    EXPECT_FALSE(chip().double_height(3));

    LCD_Init();
    chip().clear_frames();
    draw_frame({});
    EXPECT_EQ(count({0x98, 0x00}), 1) << "after the chip's reset every row height is sent";
    EXPECT_EQ(addresses().size(), 12u) << "and every cell";
}

// Channel 5 is binary 101: the pins for its two set bits, 0 and 15, go low, and pin 8 for the
// clear middle bit goes high.
TEST_F(Display, VideoChannelPinsAreInverted) {
    VIDEO_SetChannel(5);
    EXPECT_FALSE(mcu().gpio[0].level(0));
    EXPECT_TRUE(mcu().gpio[0].level(8));
    EXPECT_FALSE(mcu().gpio[0].level(15));
    EXPECT_EQ(chip().video_channel(), 5);
}

// Any non-zero value means on, so 7 after 1 is no change. LCD_Init leaves the video off, which
// makes the first call a change, and its own 0x45 was cleared from the log in SetUp, so the count
// of one is from this test alone.
TEST_F(Display, VideoEnableIsSentOnlyWhenItChanges) {
    VIDEO_Enable(1);
    VIDEO_Enable(7);
    EXPECT_EQ(count({0x41}), 1);
    EXPECT_TRUE(chip().video_enable_pin());
    EXPECT_TRUE(chip().overlay_video());
    VIDEO_Enable(0);
    VIDEO_Enable(0);
    EXPECT_EQ(count({0x45}), 1);
    EXPECT_FALSE(chip().video_enable_pin());
    EXPECT_EQ(VIDEO_GetStandard(), 254);
}

}  // namespace
