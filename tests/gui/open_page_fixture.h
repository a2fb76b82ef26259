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

class OpenPage : public PageSteps<GuiFixture> {
  protected:
    void SetUp() override {
        PageSteps::SetUp();
        clear_model(1);
        Transmitter.splash_delay = 0;
        PAGE_Init();
    }
    static void open(PageID id) {
        PAGE_PushByID(id, 0);
        GUI_RefreshScreen();
    }
};

}  // namespace qvtest
