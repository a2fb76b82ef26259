// The pages still to be built: each shows its title, so every menu entry
// opens something.
#include "pages/text/pages.h"

void PAGE_TitleInit(int) { PAGE_ShowHeader(pages[PAGE_GetID()].pageName); }
