// Fixture for pages over a copy of the default volume, mounted, with model 1
// read as start-up reads it and the main page open.
#pragma once
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"

namespace qvtest {

class PageVolume : public GuiFixture {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.copy_default());
        volume_.fit();
        GuiFixture::SetUp();
        ASSERT_EQ(FS_Init(), 1);
        memset(raw, 0, sizeof raw);
        Transmitter.splash_delay = 0;
        load(1);
    }
    // A module built for another program than this test is refused with a
    // warning, closed here.
    static void load(u8 n) {
        CONFIG_ReadModel(n);
        PAGE_Init();
        if (PAGE_DialogVisible()) close_dialog();
        GUI_RefreshScreen();
    }
    static void open(PageID id, int mode = 0) {
        PAGE_PushByID(id, mode);
        GUI_RefreshScreen();
    }
    // Writes files onto the volume and mounts it again.
    void put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(volume_.put(name, text));
        volume_.fit_now();
        ASSERT_EQ(FS_Init(), 1);
    }
    Volume volume_;
};

}  // namespace qvtest
