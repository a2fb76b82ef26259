// Golden screens of the pages over the default volume: the main page of the
// shipped models, model setup with its name keyboard, the load page in each
// mode, the main page configuration, the setup and tool pages, and the
// standard mixer pages of the shipped helicopter.
#include <string.h>

#include "cm3/gpio.h"
#include "gui/golden.h"
#include "gui/page_volume.h"
#include "pages/text/main_elements.h"
#include "pages/text/pages.h"
#include "support/module_volume.h"
#include "version.h"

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

// The version string changes with every commit: each line it takes from
// line `first` on reads "<version>" instead.
std::string with_version_masked(int first) {
    std::string text = qvtest::screen_text();
    const std::string mask = "<version>" + std::string(15, ' ');
    for (size_t i = 0; i * 24 < strlen(QuorvanelVersion); ++i) text.replace((first + i) * 25, 24, mask);
    return text;
}

// Each page as its menu entry or model setup's button opens it: on model 1,
// the PPM plane, with a trainer input, and the telemetry alarms on a
// Radiolink model.
TEST_F(GoldenPages, SetupAndToolPages) {
    put("protocol/PPM.mod", qvtest::module_text("ppm_gui.mod"));
    put("protocol/Radiolin.mod", qvtest::module_text("radiolink_gui.mod"));
    put("models/model4.ini", "name=Glider\n[radio]\nprotocol=Radiolink\n");
    struct Restore {
        const Transmitter_t saved = Transmitter;
        ~Restore() { Transmitter = saved; }
    } restore;
    Transmitter.module_enable[CC2500] = {GPIOA, GPIO4};  // as the default hardware.ini wires it
    struct Scene {
        const char* name;
        PageID id;
        u8 model;
        int version_line;  // -1: no version shown
    } scenes[] = {
        {"page_about", PAGEID_ABOUT, 1, 5},
        {"page_welcome", PAGEID_SPLASH, 1, 7},
        {"page_usb", PAGEID_USB, 1, -1},
        {"page_datalog", PAGEID_DATALOG, 1, -1},
        {"page_telemconfig_none", PAGEID_TELEMCFG, 1, -1},
        {"page_telemconfig", PAGEID_TELEMCFG, 4, -1},
        {"page_trimedit", PAGEID_TRIMEDIT, 1, -1},
        {"page_protocol_options", PAGEID_PROTOCFG, 1, -1},
        {"page_trainer", PAGEID_TRAINCFG, 1, -1},
        {"page_video", PAGEID_VIDEOCFG, 1, -1},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        load(s.model);
        ASSERT_TRUE(PROTOCOL_GetOptions())
            << "needs the module images linked against this build (tools/update-golden builds them)";
        Model.ppmin_mode = PPM_IN_TRAIN1;
        Transmitter.splash_delay = s.id == PAGEID_SPLASH ? 35 : 0;
        open(s.id);
        check_golden(s.name, s.version_line < 0 ? qvtest::screen_text() : with_version_masked(s.version_line));
        PAGE_Pop();
    }
}

// The shipped helicopter template over model 3: the standard pages that
// need its function lines, and model setup's helicopter page. The pages keep
// their function and flight mode between visits: both are stepped back to
// the first (aileron, Normal) and the page opened afresh.
TEST_F(GoldenPages, StandardPagesOfTheShippedHelicopter) {
    load(3);
    ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    struct Scene {
        const char* name;
        PageID id;
        guiObject_t* first;  // the select stepped back, or null
    } scenes[] = {
        {"heli_drexp", PAGEID_DREXP, &gui_objs.u.stddrexp.type.header},
        {"heli_throcurves", PAGEID_THROCURVES, &gui_objs.u.stdcurve.mode.header},
        {"heli_pitcurves", PAGEID_PITCURVES, &gui_objs.u.stdcurve.mode.header},
        {"heli_gyrosense", PAGEID_GYROSENSE, nullptr},
        {"heli_model_type", PAGEID_TYPECFG, nullptr},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        open(s.id);
        for (int i = 0; s.first && i < 3; ++i) {
            GUI_SetSelected(s.first);  // a new function rebuilds the page with nothing selected
            tap(Button::Left);
        }
        PAGE_Pop();
        open(s.id);
        check_golden(s.name);
        PAGE_Pop();
    }
}

}  // namespace
