// Recording versions of the firmware's stand-ins (the module switch, the GUI
// and page entry points), linked into the tests in their place so a test can
// see what the firmware asked for.
#include <string.h>

#include "gui/gui.h"
#include "misc/misc.h"
#include "pages/text/pages.h"
#include "support/placeholder_log.h"
#include "target/tx/tazu/common/spi_proto.h"

PlaceholderLog placeholder_log;

int PROTOCOL_SetSwitch(int module) {
    placeholder_log.last_switch = module;
    return placeholder_log.set_switch_result;
}

void GUI_HandleButtons(u8) {}
void GUI_HandleInput(int source, int) {
    placeholder_log.gui_input_source = source;
    ++placeholder_log.gui_inputs;
}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}

void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) { ++placeholder_log.page_tests; }
void PAGE_ShowLowBattDialog(void) { ++placeholder_log.low_batt_dialogs; }
void PAGE_ShowWarning(const char*, const char* str) {
    ++placeholder_log.warnings;
    strlcpy(placeholder_log.last_warning, str, sizeof placeholder_log.last_warning);
}
void PAGE_ShowSafetyDialog(void) { ++placeholder_log.safety_dialogs; }
void PAGE_ShowTelemetryAlarm(void) { ++placeholder_log.telemetry_alarm_dialogs; }
void PAGE_ShowBindingDialog(u8 update) {
    ++placeholder_log.binding_dialogs;
    if (update) ++placeholder_log.binding_updates;
}
void PAGE_CloseBindingDialog(void) { ++placeholder_log.binding_closes; }
void PAGE_ShowModuleDialog(const char** missing) {
    ++placeholder_log.module_dialogs;
    for (int i = 0; i < 5; ++i) placeholder_log.module_list[i] = missing[i];
}
int PAGE_DialogVisible(void) { return placeholder_log.dialog_visible; }
