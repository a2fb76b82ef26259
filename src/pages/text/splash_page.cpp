// The welcome page shown at power-up: it gives way to the main page after
// the configured delay, or at the first key.
#include "config/tx.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
// When the page ends; set at its first event and never cleared, so the
// welcome page times out once per power-up.
u32 time;

unsigned splash_action(u32, unsigned, void*) {
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 1;
}
}  // namespace

void PAGE_SplashInit(int) {
    if (!Transmitter.splash_delay) {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        return;
    }
    PAGE_SetActionCB(splash_action);
    splash_obj& s = gui_objs.u.splash;
    GUI_CreateLabelBox(&s.name, 3, 4, 0, 0, &Display.font[LABEL_STYLE_MODELNAME], nullptr, nullptr, "Quorvanel");
    PAGE_ShowVersion(s.version, 7, &Display.font[LABEL_STYLE_DEFAULT]);
}

void PAGE_SplashEvent(void) {
    if (GUI_IsModal()) return;
    if (!time) time = CLOCK_getms() + Transmitter.splash_delay * 100u;
    if (CLOCK_getms() > time) PAGE_ChangeByID(PAGEID_MAIN, 0);
}

void PAGE_SplashExit(void) {}
