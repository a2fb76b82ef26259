// Golden screens: the menus, each kind of dialog, a list scrolled to both
// ends and the keyboard in each layout, compared with the checked-in dumps
// in tests/gui/golden/. `tools/update-golden` writes them afresh; review
// the change as a diff before committing it.
#include "config/tx.h"
#include "gui/golden.h"
#include "gui/gui_fixture.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"

namespace {

using qvtest::GuiFixture;
using sim::Button;

// Brings the pages or the toolkit to a fixed state, draws a screen and hands its text to the
// golden check under the name of its dump. Most tests push a page or open a dialog over the page
// stack that SetUp starts, and undo it before the next scene. The keyboard test works on the bare
// toolkit instead. The keyboard object, its text and its result live at file level because the
// toolkit is given pointers to them.
guiKeyboard_t kb;
char text[24];
s32 result;

class Golden : public GuiFixture {
  protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Model, inputs and name are fixed before PAGE_Init, so that the dumps do not depend on
        // what an earlier test left.
        clear_model(1);
        memset(raw, 0, sizeof raw);
        strcpy(Model.name, "Trainer");
        Transmitter.splash_delay = 0;
        PAGE_Init();
    }
    static void check(const char* name) { qvtest::check_golden(name); }
};

TEST_F(Golden, Menus) {
    PAGE_PushByID(PAGEID_MENU, 0);
    check("menu_main");
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    check("menu_model");
    // Back to the main menu, so that the transmitter menu opens from the same place as the model
    // menu did.
    PAGE_Pop();
    PAGE_PushByID(PAGEID_TXMENU, 0);
    check("menu_transmitter");
}

TEST_F(Golden, AListAtBothEnds) {
    // Set before the push, so that the menu is built for a standard-mode model.
    Model.mixer_mode = MIXER_STANDARD;
    PAGE_PushByID(PAGEID_MODELMNU, 0);
    GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.menu.scrollable, 0, 0));
    check("list_top");
    // Up from the first row wraps to the last one, which scrolls the list to its end.
    tap(Button::Up);
    check("list_end");
}

TEST_F(Golden, Dialogs) {
    struct Scene {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each scene can carry its
        // own preparation.
        void (*open)();
    } scenes[] = {
        {"dialog_safety",
         [] {
             // The safety rule must be in the model before the check runs; the loop takes it out
             // again after the dump.
             Model.safety[INP_THROTTLE] = SAFE_MIN;
             PROTOCOL_Init(0);
             PROTOCOL_CheckDialogs();
         }},
        {"dialog_binding",
         [] {
             PROTOCOL_SetBindState(30500);
             PAGE_ShowBindingDialog(0);
         }},
        {"dialog_warning", [] { PAGE_ShowWarning(nullptr, "Misisng protocol:\nprotocol/SBUS.mod"); }},
        {"dialog_low_battery", [] { PAGE_ShowLowBattDialog(); }},
        {"dialog_modules",
         [] {
             // One entry per module, with null for those that have nothing to report; only the two
             // names should appear.
             const char* missing[MAX_MODULES] = {nullptr, nullptr, "CC2500", "NRF24L01", nullptr, nullptr};
             PAGE_ShowModuleDialog(missing);
         }},
        {"dialog_ok_cancel", [] { PAGE_ShowInvalidStandardMixerDialog(nullptr); }},
        {"dialog_reset_timer", [] { PAGE_ShowResetPermTimerDialog(nullptr, reinterpret_cast<void*>(1)); }},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        s.open();
        check(s.name);
        // Undoes what the scenes set, whichever one ran, so that the next dialog is not drawn over
        // an old one or a pending bind.
        PROTOCOL_SetBindState(0);
        qvtest::close_dialog();
        Model.safety[INP_THROTTLE] = SAFE_NONE;
        PROTOCOL_Init(1);
    }
}

TEST_F(Golden, KeyboardLayouts) {
    // The keyboard is drawn without a page, so the objects of the page SetUp opened must go first.
    PAGE_RemoveAllObjects();
    strcpy(text, "glider");
    // Here 20 limits the length, which fits the 24-byte buffer with its terminator; for the
    // numeric keyboard below, the same argument is the largest value.
    GUI_CreateKeyboard(&kb, KEYBOARD_ALPHA, text, 20, [](guiObject_t*, void*) {}, &result);
    check("keyboard_alpha");
    // Places the highlight by key code instead of walking there: 9 is the capitals key and 1 the
    // layout key.
    kb.lastchar = 9;
    tap(Button::Enter);
    tap(Button::Right);
    check("keyboard_caps");
    kb.lastchar = 1;
    tap(Button::Enter);
    check("keyboard_special");
    // The old keyboard must be gone before its object and text are used again.
    GUI_RemoveAllObjects();
    strcpy(text, "1200");
    GUI_CreateKeyboard(&kb, KEYBOARD_NUM, text, 999999, [](guiObject_t*, void*) {}, &result);
    tap(Button::Down);
    check("keyboard_numeric");
}

// One screen per page of the transmitter and standard mixer menus, as each
// opens on a cleared model (standard mode, eight channels, the range test
// running on a radio with an amplifier).
TEST_F(Golden, TransmitterAndStandardPages) {
    mapped_std_channels = MappedSimpleChannels{};  // whatever other tests left
    Model.mixer_mode = MIXER_STANDARD;
    Model.num_channels = 8;
    Model.swash_type = SWASH_TYPE_120;
    Model.templates[0] = Model.templates[1] = MIXERTEMPLATE_SIMPLE;
    Model.protocol = PROTOCOL_DSMX;
    Model.tx_power = TXPOWER_100mW;
    // The mask has one bit per module, numbered by the module's constant.
    Transmitter.module_poweramp = 1u << CYRF6936;
    Transmitter.batt_alarm = 6600;
    struct Scene {
        const char* name;
        PageID id;
        Button key;  // pressed once after opening, or Exit for none
    } scenes[] = {
        {"page_txconfig", PAGEID_TXCFG, Button::Exit},
        {"page_chanmon", PAGEID_CHANMON, Button::Exit},
        {"page_chanmon_sticks", PAGEID_CHANMON, Button::Right},
        {"page_range_testing", PAGEID_RANGE, Button::Enter},
        {"page_reverse", PAGEID_REVERSE, Button::Exit},
        {"page_subtrim", PAGEID_SUBTRIM, Button::Exit},
        {"page_failsafe", PAGEID_FAILSAFE, Button::Exit},
        {"page_traveladj", PAGEID_TRAVELADJ, Button::Exit},
        {"page_throhold", PAGEID_THROHOLD, Button::Exit},
        {"page_swash", PAGEID_SWASH, Button::Exit},
        {"page_switchassign", PAGEID_SWITCHASSIGN, Button::Exit},
        {"page_timers", PAGEID_TIMER, Button::Exit},
        {"page_pitcurves", PAGEID_PITCURVES, Button::Exit},
        {"page_trims", PAGEID_TRIM, Button::Exit},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        // Set again for each scene, so that the monitor opens on the mixer view and one Right
        // leads to the sticks.
        pagemem.u.chantest_page.type = MONITOR_MIXEROUTPUT;
        PAGE_PushByID(s.id, 0);
        // Exit only marks a scene without a key and is not pressed.
        if (s.key != Button::Exit) tap(s.key);
        GUI_RefreshScreen();
        check(s.name);
        PAGE_Pop();
    }
}

}  // namespace
