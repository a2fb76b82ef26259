// Cortex-M3 instructions of the screen refresh, counted under QEMU between
// the two marker functions: a full redraw after a page change, a refresh
// with nothing dirty, a moved selection, a dialog opening, the main page;
// and the stack each of them used. The display driver runs with its
// busy-waits; only the SPI data register and the chip-select pin stand in
// (screen_stubs.cpp). Every other page: pages_count.cpp.
#include <stdio.h>

#include "config/model.h"
#include "gui/gui.h"
#include "inputs.h"
#include "mixer.h"
#include "pages/text/main_elements.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "screen_stubs.h"
#include "stack_paint.h"

extern "C" {
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {
// Prints the instruction count (from the plugin) and the stack the refresh
// used; with the page's 100 ms event before it when `event` is set.
void refresh(const char* name, bool event = false) {
    printf("%s: ", name);
    fflush(stdout);
    const uintptr_t top = bench::paint_stack();
    bench_begin();
    if (event) PAGE_Event();
    GUI_RefreshScreen();
    bench_end();
    printf("  stack %u bytes\n", static_cast<unsigned>(bench::stack_used(top)));
}

// The shipped layout: trims on both sides and at the bottom, two timer
// boxes and a channel box, four channel bars, a toggle, battery and power.
void main_page_layout() {
    struct {
        u8 x, y, type, src;
    } const elems[] = {{0, 1, ELEM_VTRIM, 1},    {23, 1, ELEM_VTRIM, 2},    {1, 10, ELEM_HTRIM, 3},
                       {12, 10, ELEM_HTRIM, 4},  {2, 2, ELEM_BIGBOX, 1},    {2, 4, ELEM_SMALLBOX, 2},
                       {2, 6, ELEM_SMALLBOX, 43}, {10, 2, ELEM_BAR, 1},     {12, 2, ELEM_BAR, 2},
                       {14, 2, ELEM_BAR, 3},     {16, 2, ELEM_BAR, 4},      {18, 2, ELEM_TOGGLE, 6},
                       {19, 11, ELEM_BATTERY, 0}, {1, 11, ELEM_TXPOWER, 0}};
    int i = 0;
    for (const auto& e : elems) {
        ELEM_SET(Model.pagecfg2.elem[i], e.x, e.y, e.type);
        Model.pagecfg2.elem[i++].src = e.src;
    }
    Model.pagecfg2.elem[11].extra[0] = 1;
    Model.pagecfg2.elem[11].extra[1] = 2;
}

// Every stick channel and trim moved, as flying does between two passes.
void move_sticks(int step) {
    for (int c = 0; c < 4; ++c) raw[SRC_CHANNEL_FIRST + c] = (step * 1500 + c * 2500) % 20000 - 10000;
    raw[SRC_CHANNEL_FIRST + 2] = (step * 700) % 20000 - 10000;
    for (int t = 0; t < 4; ++t) Model.trims[t].value[0] = static_cast<s8>((step * 7 + t * 13) % 200 - 100);
}

void main_page_scenarios() {
    PAGE_Pop();
    PAGE_Pop();
    main_page_layout();
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    refresh("full redraw of the main page (14 elements)");
    refresh("main page pass, idle", true);
    for (int step = 1; step <= 3; ++step) {
        move_sticks(step);
        refresh("main page pass, sticks and trims moving (bars, box, trims)", true);
    }
}
}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    Model.mixer_mode = MIXER_STANDARD;
    bench::start_pages();
    PAGE_PushByID(PAGEID_MENU, 0);
    PAGE_PushByID(PAGEID_MODELMNU, 0);  // 16 rows: a header and 11 rows of two labels
    refresh("full redraw after a page change (model menu, 12 lines)");
    refresh("refresh with nothing dirty");
    GUI_SetSelected(GUI_GetNextSelectable(GUI_GetSelected()));
    refresh("refresh after a selection move");
    PAGE_ShowLowBattDialog();
    refresh("refresh that opens a dialog");
    DialogClose(objDIALOG, 1);
    refresh("refresh that closes it");
    main_page_scenarios();
    return 0;
}
