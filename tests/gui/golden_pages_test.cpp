// Golden screens of the pages a pilot uses first, over the default volume:
// the main page of the shipped models, model setup with its name keyboard,
// the load page in each mode and the main page configuration.
#include "gui/golden.h"
#include "gui/page_volume.h"
#include "pages/text/main_elements.h"
#include "pages/text/pages.h"

namespace {

using qvtest::check_golden;
using sim::Button;

using GoldenPages = qvtest::PageVolume;

TEST_F(GoldenPages, MainPageOfTheShippedModels) {
    check_golden("main_model1");
    load(2);
    check_golden("main_model2");
    load(3);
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

TEST_F(GoldenPages, LanguageListAndTheShippedModelsTogglePage) {
    put("language/lang.de", "Deutsch\n");
    put("language/lang.fr", "Fran\xC3\xA7" "ais\n");
    open(PAGEID_LANGUAGE);
    check_golden("page_language");
    PAGE_Pop();
    TGLICO_Select(nullptr, MAINPAGE_FindNextElem(ELEM_TOGGLE, 0));
    tap(Button::Down);
    GUI_RefreshScreen();
    check_golden("page_toggle");
}

}  // namespace
