// The screen as the display chip shows it, for tests that check what the
// firmware put there: the whole screen, and the text of the common dialog.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui.h"
#include "screen/text/lcd.h"
#include "sim/board/board.h"
#include "target/drivers/display/spi/video_ia9211.h"

namespace qvtest {

// Starts the display (the SPI bus must be set up) and forgets the widgets a
// previous test left.
inline void start_screen() {
    LCD_Init();
    GUI_RemoveAllObjects();
    GUI_DrawScreen();
}

// The screen after the next refresh: 12 lines of 24 characters.
inline std::vector<std::string> screen() {
    GUI_RefreshScreen();
    const auto lines = sim::board().display.text();
    return {lines.begin(), lines.end()};
}

inline std::string screen_text() {
    std::string all;
    for (const std::string& line : screen()) all += line + "\n";
    return all;
}

// What the chip shows for `text`: 'O' as the digit zero, some marks blank or
// as the substitute glyph.
inline std::string glyphs(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? '\n' : sim::Ia9211::glyph(IA9211_map_char(static_cast<u8>(c)));
    return out;
}

// Whether some line of the screen holds `text` (one line of it).
inline bool screen_shows(const std::string& text) {
    for (const std::string& line : screen())
        if (line.find(glyphs(text)) != std::string::npos) return true;
    return false;
}

// The common dialogs' frame: (1, 1), 22 wide, 10 high.
inline bool dialog_on_screen() { return screen()[1] == "  " + std::string(20, '-') + "  "; }

// Whether the open common dialog shows `text`, a line of it on each line,
// centred above the button line and starting at column 3.
inline ::testing::AssertionResult dialog_shows(const std::string& text) {
    const std::vector<std::string> lines = screen();
    if (lines[1] != "  " + std::string(20, '-') + "  ") return ::testing::AssertionFailure() << "no dialog frame";
    std::vector<std::string> want;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        want.push_back(glyphs(text.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const int top = 1 + (10 - static_cast<int>(want.size()) - 1) / 2;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string got = lines[top + i].substr(3, want[i].size());
        if (got != want[i])
            return ::testing::AssertionFailure() << "line " << top + i << " shows \"" << lines[top + i] << "\", not \""
                                                 << want[i] << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Closes the open dialog as its Ok button would.
inline void close_dialog() {
    if (objDIALOG) DialogClose(objDIALOG, 1);
}

}  // namespace qvtest
