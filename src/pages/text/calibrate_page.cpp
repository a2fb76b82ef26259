// Stick calibration: a loop of its own that serves only the buttons, the
// screen, the watchdog and the power switch while the sticks are swept.
#include <string.h>

#include "config/tx.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {
// Runs a whole calibration session inside PAGE_CalibInit, which returns only after run_loop has
// ended and the page is popped. The state variable links the two halves: BUTTON_Handler, called
// from the loop, leads to calib_action, which advances the state, and the loop stops at either
// exit state. PAGE_OpenCalibration must set CALI_CENTER before the push, since a state left from
// an earlier session would end the loop at once. Transmitter.calibration is changed live
// throughout, so a saved copy is put back when the session ends in CALI_EXIT.
enum calibrateState : u8 { CALI_CENTER, CALI_MAXMIN, CALI_SUCCESS, CALI_SUCCESSEXIT, CALI_EXIT };
calibrateState calibrate_state;

void show(const char* text) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s", text);
    _GUI_Redraw(reinterpret_cast<guiObject_t*>(&gui_objs.u.calibrate.msg));
    _GUI_Redraw(reinterpret_cast<guiObject_t*>(&gui_objs.u.calibrate.msg1));
}

void on_enter(void) {
    switch (calibrate_state) {
    case CALI_CENTER:
        for (int i = 0; i < INP_HAS_CALIBRATION; ++i) {
            StickCalibration& c = Transmitter.calibration[i];
            // Inverted limits, so that any real reading widens them. This also discards what
            // widen_ranges gathered while the sticks were being centered.
            c.max = 0;
            c.min = 0xFFFF;
            // Raw inputs are numbered from 1, the calibration entries from 0.
            c.zero = static_cast<u16>(ADC_ReadRawInput(i + 1));
        }
        show("Move sticks and knobs\nto max & min positions\nthen press ENT");
        calibrate_state = CALI_MAXMIN;
        break;
    case CALI_MAXMIN:
        // Clears the longer sweep text before the shorter one is drawn. The bottom line goes with
        // it, which is why show redraws msg1 too.
        GUI_DrawBackground(0, 0, 24, 12);
        show("Calibration done.\n \nPress ENT.");
        calibrate_state = CALI_SUCCESS;
        break;
    case CALI_SUCCESS: calibrate_state = CALI_SUCCESSEXIT; break;
    default: break;
    }
}

unsigned calib_action(u32 button, unsigned flags, void*) {
    // Presses are consumed here and the step is taken on release, so holding a key cannot skip a
    // state.
    if (flags & (BUTTON_PRESS | BUTTON_LONGPRESS)) return 1;
    if (!(flags & BUTTON_RELEASE)) return 0;
    if (button & KEY_EXIT) {
        // Once the sweep is done, EXIT keeps the result just as ENTER does; before that it
        // cancels.
        calibrate_state = calibrate_state == CALI_SUCCESS ? CALI_SUCCESSEXIT : CALI_EXIT;
        return 1;
    }
    if (button & KEY_ENTER) {
        on_enter();
        return 1;
    }
    return 0;
}

void widen_ranges(void) {
    for (int i = 0; i < INP_HAS_CALIBRATION; ++i) {
        const s32 v = ADC_ReadRawInput(i + 1);
        StickCalibration& c = Transmitter.calibration[i];
        // From the reset limits, a reading of 2000 sets only max; a following 1990 then sets min.
        if (v > c.max) c.max = static_cast<u16>(v);
        else if (v < c.min) c.min = static_cast<u16>(v);
    }
}

// Until ENTER or EXIT ends the session. The power switch abandons it: the
// old calibration comes back and the main loop's normal shutdown saves the
// rest of the session's edits.
void run_loop(void) {
    while (calibrate_state != CALI_SUCCESSEXIT && calibrate_state != CALI_EXIT) {
        // The main loop does not run during the session, so the watchdog must be served here.
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) {
            calibrate_state = CALI_EXIT;
            break;
        }
        if (priority_ready & (1u << MEDIUM_PRIORITY)) {
            BUTTON_Handler();
            priority_ready = priority_ready & ~(1u << MEDIUM_PRIORITY);
        }
        if (priority_ready & (1u << LOW_PRIORITY)) {
            GUI_RefreshScreen();
            priority_ready = 0;
        }
        widen_ranges();
        PWR_Sleep();
    }
}
}  // namespace

void PAGE_OpenCalibration(void) {
    calibrate_state = CALI_CENTER;
    PAGE_PushByID(PAGEID_CALIB, 0);
}

void PAGE_CalibInit(int) {
    PROTOCOL_DeInit();
    PAGE_SetActionCB(calib_action);
    calibrate_obj& o = gui_objs.u.calibrate;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s", "Center all \nsticks and knobs\nthen press ENT");
    GUI_CreateLabelBox(&o.msg, 1, 0, 0, 0, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr, tempstring);
    // The protocol stays stopped after the session; say so while it runs.
    GUI_CreateLabelBox(&o.msg1, 1, 11, 0, 0, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr, "Radio is off");
    StickCalibration* saved = pagemem.u.tx_configure_page.calibration;
    // Must come before run_loop, whose first pass may already widen the live values.
    memcpy(saved, Transmitter.calibration, sizeof Transmitter.calibration);
    run_loop();
    if (calibrate_state == CALI_EXIT) memcpy(Transmitter.calibration, saved, sizeof Transmitter.calibration);
    PAGE_Pop();
}
