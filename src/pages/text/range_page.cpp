// The range test: the protocol takes it over, or the page lowers the model's
// power to the lowest step for as long as the test runs.
#include "config/model.h"
#include "config/model_names.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"

namespace {
// Runs the range test from ENT, with its state in pagemem so that redrawing the widgets does not
// lose it. RANGE_test switches the test on or off and redraws, and leaving the page ends a running
// test, which puts the model's power back.
range_page& state(void) { return pagemem.u.range_page; }

unsigned range_action(u32 button, unsigned flags, void*) {
    if (!(button & KEY_ENTER)) return PAGE_DefaultButtonAction(button, flags, nullptr);
    // Acts on release only; the press and the long press are swallowed.
    if (flags & BUTTON_RELEASE) RANGE_test(!state().testing);
    return 1;
}

void draw_page(int has_pa) {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_RANGE));
    if (!has_pa) {
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "No range test possible.");
    } else {
        // Without a power amplifier the default callback stays, so ENT starts nothing.
        PAGE_SetActionCB(range_action);
        if (!state().testing) {
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Press ENT to start test.");
        } else {
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %s\n%s %s\n%s", "Power reduced to",
                         radio_tx_power_val(Model.radio, Model.tx_power), "from",
                         radio_tx_power_val(Model.radio, state().old_power), "Press ENT to stop test.");
        }
    }
    GUI_CreateLabelBox(&gui_objs.u.range.label, 0, 2, 24, 10, &Display.font[LABEL_STYLE_DEFAULT], nullptr,
                       nullptr, tempstring);
}
}  // namespace

void PAGE_RangeInit(int) {
    PAGE_SetModal(0);
    state().testing = 0;
    state().old_power = Model.tx_power;
    draw_page(PROTOCOL_HasPowerAmp(Model.protocol));
}

void PAGE_RangeExit(void) { RANGE_test(0); }

void RANGE_test(int start) {
    range_page& s = state();
    // A repeated start would otherwise save the lowered power as old_power and lose the real one.
    // As the two are compared directly, start must be 0 or 1.
    if (start == s.testing) return;
    if (start) {
        // A nonzero answer means the protocol handles the test, and the model's power is left as
        // it is.
        if (!PROTOCOL_RangeTest(1)) {
            s.old_power = Model.tx_power;
            Model.tx_power = TXPOWER_100uW;
        }
    } else if (!PROTOCOL_RangeTest(0)) {
        Model.tx_power = s.old_power;
    }
    // Set before drawing, since draw_page picks its text by it.
    s.testing = start;
    draw_page(1);
}
