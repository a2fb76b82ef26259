// Fixture for the toolkit and the pages: a powered board with the display,
// the button matrix and the clock started, the plain display look, the
// toolkit's key handler registered, and keys pressed on the simulated
// matrix with the button scan run every 5 ms as the main loop runs it.
#pragma once
#include <string.h>

#include <string>
#include <vector>

#include "buttons.h"
#include "config/display.h"
#include "gui/gui.h"
#include "support/board.h"
#include "support/screen.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace qvtest {

class GuiFixture : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        SPIFlash_Init();
        Initialize_ButtonMatrix();
        memset(&Display, 0, sizeof Display);
        Display.font[LABEL_STYLE_DEFAULT].font = 1;
        Display.font[LABEL_STYLE_DEFAULT].font_color = 0xFFFF;
        start_screen();
        GUI_SelectionNotify(nullptr);
        GUI_HandleButtons(1);
        screen();  // the first full redraw of an empty screen
    }
    void TearDown() override {
        GUI_RemoveAllObjects();
        GUI_HandleButtons(0);
    }
    static void scan_for(u32 ms) {
        for (u32 t = 0; t < ms; t += 5) {
            BUTTON_Handler();
            run_for(sim::ms(5));
        }
    }
    // Pressed for `ms`, then released, and the hold-off waited out.
    static void hold(sim::Button b, u32 ms) {
        board().press(b);
        scan_for(ms);
        board().release(b);
        scan_for(100);
    }
    static void tap(sim::Button b) { hold(b, 100); }
    static void taps(sim::Button b, int n) {
        for (int i = 0; i < n; ++i) tap(b);
    }
    // Chip transfers that the next refresh sends.
    static size_t transfers_of_refresh() {
        sim::Ia9211& chip = board().display;
        chip.keep_frames(true);
        chip.clear_frames();
        GUI_RefreshScreen();
        const size_t n = chip.frames().size();
        chip.keep_frames(false);
        return n;
    }
    static std::string line(int y) { return screen()[static_cast<size_t>(y)]; }
};

// A page fixture over Base (a GuiFixture): keys stepped and lines read as text.
template <class Base>
class PageSteps : public Base {
  protected:
    // n taps of a key, then the screen brought up to date.
    static void step(sim::Button b, int n = 1) {
        Base::taps(b, n);
        GUI_RefreshScreen();
    }
    // Line y as text, trailing blanks cut.
    static std::string text(int y) {
        std::string s = Base::line(y);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

}  // namespace qvtest
