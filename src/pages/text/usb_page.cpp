// The USB page: ENTER exports the volume as a USB drive until ENTER is
// pressed again; the main loop stops meanwhile.
#include "config/model.h"
#include "config/tx.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/usb/usb.h"

namespace {
void draw(const char* state) {
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_USB));
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %s", "Press ENT to turn \nUSB drive", state);
    GUI_CreateLabelBox(&gui_objs.u.usb.label, 0, 3, 24, 9, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr,
                       tempstring);
}

unsigned usb_action(u32, unsigned flags, void*) {
    if (!(flags & BUTTON_RELEASE)) return 1;
    draw("Off");
    GUI_RefreshScreen();
    CONFIG_SaveModelIfNeeded();
    MSC_Enable();
    wait_release();
    wait_press();
    wait_release();
    MSC_Disable();
    // The model file may have changed on the drive; read it again with the
    // protocol stopped, as loading a model does.
    PROTOCOL_DeInit();
    CONFIG_ReadModel(Transmitter.current_model);
    PROTOCOL_Init(0);
    draw("On");
    return 1;
}
}  // namespace

void PAGE_USBInit(int) {
    PAGE_SetModal(0);
    draw("On");
    BUTTON_RegisterCallback(&pagemem.u.usb_page.action, KEY_ENTER, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY,
                            usb_action, nullptr);
}

void PAGE_USBEvent(void) {}

void PAGE_USBExit(void) { BUTTON_UnregisterCallback(&pagemem.u.usb_page.action); }
