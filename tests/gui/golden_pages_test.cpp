// Golden screens of the pages a pilot uses first, over the default volume:
// the main page of the shipped models, model setup with its name keyboard,
// the load page in each mode and the main page configuration.
#include "config/model.h"
#include "config/tx.h"
#include "gui/golden.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"

namespace {

using qvtest::check_golden;
using qvtest::GuiFixture;
using sim::Button;

class GoldenPages : public GuiFixture {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.copy_default());
        volume_.fit();
        GuiFixture::SetUp();
        ASSERT_EQ(FS_Init(), 1);
        memset(raw, 0, sizeof raw);
        Transmitter.splash_delay = 0;
        read_model(1);
    }
    // The model as start-up reads it; a module built for another program
    // than this test is refused with a warning, closed here.
    static void read_model(u8 n) {
        CONFIG_ReadModel(n);
        PAGE_Init();
        if (PAGE_DialogVisible()) qvtest::close_dialog();
        GUI_RefreshScreen();
    }
    static void open(PageID id, int mode = 0) {
        PAGE_PushByID(id, mode);
        GUI_RefreshScreen();
    }
    qvtest::Volume volume_;
};

TEST_F(GoldenPages, MainPageOfTheShippedModels) {
    check_golden("main_model1");
    read_model(2);
    check_golden("main_model2");
    read_model(3);
    check_golden("main_model3");
}

TEST_F(GoldenPages, ModelSetupAndItsNameKeyboard) {
    open(PAGEID_MODEL);
    check_golden("model_setup");
    tap(Button::Down);
    tap(Button::Enter);
    check_golden("model_name_keyboard");
}

TEST_F(GoldenPages, TheLoadPageInEachMode) {
    const char* names[] = {"load_models", "load_copy", "load_templates", "load_icons", "load_layouts"};
    for (int mode = LOAD_MODEL; mode <= LOAD_LAYOUT; ++mode) {
        SCOPED_TRACE(names[mode]);
        open(PAGEID_LOADSAVE, mode);
        check_golden(names[mode]);
        PAGE_Pop();
    }
}

TEST_F(GoldenPages, MainPageConfigAtBothEnds) {
    open(PAGEID_MAINCFG);
    check_golden("main_config_top");
    tap(Button::Up);
    GUI_RefreshScreen();
    check_golden("main_config_end");
}

}  // namespace
