// The external OSD page: this transmitter drives no external on-screen
// display, so the page is empty.
#include "pages/text/pages.h"

void PAGE_ExternalOSDInit(int) {}
