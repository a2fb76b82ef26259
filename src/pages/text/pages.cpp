// The page framework and its common dialogs. Until the pages land no page
// opens and a dialog shows nothing.
#include "pages/text/pages.h"

void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) {}
void PAGE_ShowLowBattDialog(void) {}
void PAGE_ShowWarning(const char*, const char*) {}
void PAGE_ShowSafetyDialog(void) {}
void PAGE_ShowTelemetryAlarm(void) {}
void PAGE_ShowBindingDialog(u8) {}
void PAGE_CloseBindingDialog(void) {}
void PAGE_ShowModuleDialog(const char**) {}
int PAGE_DialogVisible(void) { return 0; }
