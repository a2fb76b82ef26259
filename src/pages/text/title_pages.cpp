// The pages still to be built: each shows its title, so every menu entry
// opens something; the main page also opens the main menu with ENTER.
#include "pages/text/pages.h"

namespace {
unsigned main_action(u32 button, unsigned flags, void*) {
    if ((button & KEY_ENTER) && (flags & BUTTON_PRESS)) PAGE_PushByID(PAGEID_MENU, 0);
    return 1;
}
}  // namespace

void PAGE_TitleInit(int) { PAGE_ShowHeader(pages[PAGE_GetID()].pageName); }

void PAGE_MainInit(int) {
    PAGE_ShowHeader(pages[PAGEID_MAIN].pageName);
    PAGE_SetActionCB(main_action);
}
