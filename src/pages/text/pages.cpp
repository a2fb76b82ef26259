// The page framework and its common dialogs. Until the pages land no page
// opens and a dialog shows nothing but its text on the trace port.
#include "pages/text/pages.h"

#include "pages/text/dialog_text.h"
#include "protocol/protocol.h"

void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) {}
void PAGE_ShowLowBattDialog(void) { PAGE_TraceDialog(LOW_BATT_TEXT); }
void PAGE_ShowWarning(const char*, const char* str) { PAGE_TraceDialog(str); }
void PAGE_ShowSafetyDialog(void) { PAGE_TraceDialog(PAGE_SafetyText(PROTOCOL_CheckSafe())); }
void PAGE_ShowBindingDialog(u8) { PAGE_TraceDialog(PAGE_BindingText()); }
void PAGE_CloseBindingDialog(void) {}
void PAGE_ShowModuleDialog(const char** missing) { PAGE_TraceDialog(PAGE_ModuleText(missing)); }
int PAGE_DialogVisible(void) { return 0; }
