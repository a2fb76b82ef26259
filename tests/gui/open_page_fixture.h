// Fixture for one page opened from the main page: a cleared model, no
// welcome page, the page pushed as its menu entry pushes it, and its text
// read off the simulated display.
#pragma once
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"

namespace qvtest {

class OpenPage : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        clear_model(1);
        Transmitter.splash_delay = 0;
        PAGE_Init();
    }
    static void open(PageID id) {
        PAGE_PushByID(id, 0);
        GUI_RefreshScreen();
    }
    // n taps of a key, then the screen brought up to date.
    static void step(sim::Button b, int n = 1) {
        taps(b, n);
        GUI_RefreshScreen();
    }
    // Line y as text, trailing blanks cut.
    static std::string text(int y) {
        std::string s = line(y);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

}  // namespace qvtest
