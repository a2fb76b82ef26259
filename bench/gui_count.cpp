// Cortex-M3 instructions of the screen refresh, counted under QEMU between
// the two marker functions: a full redraw after a page change, a refresh
// with nothing dirty, a moved selection, a dialog opening; and the stack the
// each of them used. The display driver runs with its busy-waits; only
// the SPI data register and the chip-select pin stand in (this machine has
// no STM32 peripherals), each as a store like the real one.
#include <stdio.h>
#include <string.h>

#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"

extern "C" {
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {
volatile u16 spi_data;
volatile u16 pin_levels;
}  // namespace

uint16_t spi_xfer(uint32_t, uint16_t data) {
    spi_data = data;
    return spi_data;
}
void gpio_set(uint32_t, uint16_t pins) { pin_levels = static_cast<u16>(pin_levels | pins); }
void gpio_clear(uint32_t, uint16_t pins) { pin_levels = static_cast<u16>(pin_levels & ~pins); }

namespace {
constexpr u32 kPaint = 0xC5C5C5C5;
constexpr size_t kPaintWords = 1024;  // 4 KB below the caller's frame

// Fills the stack below the caller's frame with a pattern; the deepest word changed
// afterwards is the high-water mark.
// Inline, so the paint starts right under the caller's own frame.
__attribute__((always_inline)) inline uintptr_t paint_stack(void) {
    uintptr_t sp;
    __asm__ volatile("mov %0, sp" : "=r"(sp));
    const uintptr_t top = sp - 4;
    for (size_t i = 0; i < kPaintWords; ++i) *reinterpret_cast<volatile u32*>(top - 4 * i) = kPaint;
    return top;
}

size_t stack_used(uintptr_t top) {
    size_t deepest = 0;
    for (size_t i = 0; i < kPaintWords; ++i)
        if (*reinterpret_cast<volatile u32*>(top - 4 * i) != kPaint) deepest = i + 1;
    return deepest * 4;
}

// Prints the instruction count (from the plugin) and the stack the refresh used.
void refresh(const char* name) {
    printf("%s: ", name);
    fflush(stdout);
    const uintptr_t top = paint_stack();
    bench_begin();
    GUI_RefreshScreen();
    bench_end();
    printf("  stack %u bytes\n", static_cast<unsigned>(stack_used(top)));
}
}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    memset(&Display, 0, sizeof Display);
    Display.font[LABEL_STYLE_DEFAULT].font = 1;
    Model.mixer_mode = MIXER_STANDARD;
    Transmitter.splash_delay = 0;
    GUI_HandleButtons(1);
    PAGE_Init();
    GUI_RefreshScreen();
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
    // Every page of the transmitter and model menus, from a cleared model
    // in standard mode with eight channels.
    Model.num_channels = 8;
    static const PageID kPages[] = {
        PAGEID_TXCFG,      PAGEID_CHANMON,  PAGEID_RANGE,   PAGEID_USB,        PAGEID_ABOUT,      PAGEID_REVERSE,
        PAGEID_DREXP,      PAGEID_SUBTRIM,  PAGEID_TRAVELADJ, PAGEID_THROCURVES, PAGEID_PITCURVES, PAGEID_THROHOLD,
        PAGEID_GYROSENSE,  PAGEID_SWASH,    PAGEID_FAILSAFE, PAGEID_SWITCHASSIGN, PAGEID_TIMER,    PAGEID_TRIM,
        PAGEID_DATALOG,
    };
    char name[48];
    for (PageID id : kPages) {
        PAGE_ChangeByID(id, 0);
        snprintf(name, sizeof name, "full redraw: %s", PAGE_GetName(id));
        refresh(name);
    }
    PAGE_ChangeByID(PAGEID_TXCFG, 0);
    GUI_RefreshScreen();
    GUI_ObjButton(GUI_GetSelected(), KEY_RIGHT, BUTTON_PRESS);
    refresh("one value step (stick mode on the configuration page)");
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 0;
}
