// Cortex-M3 instructions of every page, counted under QEMU between the two
// marker functions: opening it, the full redraw that follows, the
// incremental steps (a value stepped, the selection moved: each a key press
// and release through the button handler) with their refresh, and the
// page's 100 ms event with its refresh; each with the stack it used. The pages come
// from the page table, so a page added there is measured without an edit
// here; the table below only gives what a page needs beyond
// a model of the mixer mode its menu lists it in.
//
// Each figure is printed as a row "@|page|what|budget|" followed by the
// plugin's count and "|stack|note"; page_report.cmake makes a table of them.
#include <stdio.h>

#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "mem_file.h"
#include "model_scenarios.h"
#include "pages/text/pages.h"
#include "screen_stubs.h"
#include "stack_paint.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"
#include "telemetry_module.h"

extern "C" {
// The plugin watches the entries of these two; they must stay real calls.
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {
volatile u32 held_keys;
}  // namespace

// The button matrix: the keys this program holds.
u32 ScanButtons(void) { return held_keys; }

namespace {

constexpr u32 kRedrawBudget = 1500000, kStepBudget = 100000;

enum class State : u8 {
    ByMenu,     // the plane, or the helicopter where the menu lists the page in standard mode only
    Heli,       // the helicopter template in standard mode
    Telemetry,  // the plane with a module that has telemetry, and values in
    Welcome,    // the plane, with the welcome page's delay set
    Reorder,    // the plane's 26 channels handed to the reorder dialog, as the mixer list does
};
// Which steps a page gets: a value step on the selected select (before the
// selection move, or after it when the first selected widget is no select)
// and a selection move; the move only; or none.
enum class Step : u8 { Both, MoveOnly, None };

struct PageSetup {
    PageID id;
    const char* name;  // for pages without a title of their own
    State state;
    int param;
    Step step;
    const char* skip;  // why the page is not measured here
};

const PageSetup kSetups[] = {
    {PAGEID_MAIN, nullptr, State::ByMenu, 0, Step::None, nullptr},
    {PAGEID_SPLASH, nullptr, State::Welcome, 0, Step::None, nullptr},
    {PAGEID_TYPECFG, "Model type config", State::Heli, 0, Step::Both, nullptr},
    {PAGEID_TELEMCFG, nullptr, State::Telemetry, 0, Step::Both, nullptr},
    {PAGEID_TELEMMON, nullptr, State::Telemetry, 0, Step::Both, nullptr},
    {PAGEID_LOADSAVE, "Load model", State::ByMenu, LOAD_MODEL, Step::MoveOnly, nullptr},
    {PAGEID_TRIMEDIT, "Trim editor", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_PROTOCFG, "Protocol options", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_TRAINCFG, "Trainer config", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_EDITLIMIT, "Limits editor", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_MIXTEMPL, "Template editor", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_EDITCURVE, "Curve editor", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_REORDER, "Reorder", State::Reorder, 0, Step::Both, nullptr},
    {PAGEID_LANGUAGE, "Language", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_TGLEDIT, "Toggle icons", State::ByMenu, 0, Step::Both, nullptr},
    {PAGEID_CALIB, "Calibration", State::ByMenu, 0, Step::None,
     "its own loop until the session ends: its stack from tazu-emu --arm --cpu-report"},
};

PageSetup setup_of(PageID id) {
    for (const PageSetup& s : kSetups)
        if (s.id == id) return s;
    return {id, nullptr, State::ByMenu, 0, Step::Both, nullptr};
}

// The reorder dialog edits a list its caller hands over.
const char* channel_text(u8 item) {
    static char text[8];
    snprintf(text, sizeof text, "Ch%u", static_cast<unsigned>(item));
    return text;
}
void reordered(u8*) {}

void load_model(std::string text) {
    bench::mem_file_put("models/model1.ini", text);
    CONFIG_ReadModel(1);
}

// A model made from the helicopter template: the template with the radio
// section a model file has.
std::string heli_model() {
    std::string text = bench::source_text("fs/template/heli_std.ini");
    const size_t at = text.find("[channel1]");
    if (at != std::string::npos) text.insert(at, "[radio]\nprotocol=PPM\nnum_channels=8\n\n");
    return text;
}

void prepare(const PageSetup& s) {
    Transmitter.splash_delay = 0;
    const bool standard_only = (menus[s.id] & 0x0F) == MIXER_STANDARD;
    if (s.state == State::Heli || (s.state == State::ByMenu && standard_only))
        load_model(heli_model());
    else
        load_model(bench::typical_model_text());
    if (s.state == State::Welcome) Transmitter.splash_delay = 35;
    if (s.state == State::Reorder) {
        static u8 list[NUM_DESTINATIONS + 1];
        PAGE_ShowReorderList(list, NUM_DESTINATIONS, 0, 0, channel_text, reordered);
    }
    if (s.state == State::Telemetry) {
        bench::telemetry_on();
        TELEMETRY_SetType(TELEM_TAZU);
        for (int i = 1; i < TELEM_TAZU_LAST; ++i) {
            Telemetry.value[i] = 100 * i;
            TELEMETRY_SetUpdated(i);
        }
    }
}

// One key through the button handler: pressed, then released past the hold-off.
void key(u32 k) {
    held_keys = k;
    msecs = msecs + 100;
    BUTTON_Handler();
    held_keys = 0;
    msecs = msecs + 100;
    BUTTON_Handler();
}

const char* note;

template <class F>
void measure(const char* page, const char* what, u32 budget, F work) {
    printf("@|%s|%s|%u|", page, what, static_cast<unsigned>(budget));
    fflush(stdout);
    note = "";
    const uintptr_t top = bench::paint_stack();
    bench_begin();
    work();
    bench_end();
    printf("|%u|%s\n", static_cast<unsigned>(bench::stack_used(top)), note);
}

bool select_selected(void) {
    const guiObject_t* selected = GUI_GetSelected();
    return selected && selected->Type == TextSelect;
}

void step(const char* page, const char* what, u32 k) {
    measure(page, what, kStepBudget, [k] {
        key(k);
        if (FullRedraw != REDRAW_ONLY_DIRTY) note = "full redraw";
        GUI_RefreshScreen();
    });
}

void steps(const char* page, Step kind) {
    if (kind == Step::None) return;
    bool stepped = false;
    if (kind == Step::Both && select_selected()) {
        step(page, "value step", KEY_RIGHT);
        stepped = true;
    }
    step(page, "selection move", KEY_DOWN);
    if (kind == Step::Both && !stepped && select_selected()) step(page, "value step", KEY_RIGHT);
}

void bench_page(PageID id) {
    const PageSetup s = setup_of(id);
    char name[32];
    if (pages[id].pageName[0]) snprintf(name, sizeof name, "%s", pages[id].pageName);
    else if (s.name) snprintf(name, sizeof name, "%s", s.name);
    else snprintf(name, sizeof name, "page %d", static_cast<int>(id));
    if (s.skip) {
        printf("@|%s|not measured: %s\n", name, s.skip);
        return;
    }
    bench::telemetry_off();
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    prepare(s);
    GUI_RefreshScreen();
    measure(name, "open", 0, [&] { PAGE_ChangeByID(id, static_cast<s8>(s.param)); });
    measure(name, "full redraw", kRedrawBudget, [] { GUI_RefreshScreen(); });
    steps(name, s.step);
    if (pages[id].event) {
        msecs = msecs + 100;
        measure(name, "100 ms event", 0, [] {
            PAGE_Event();
            GUI_RefreshScreen();
        });
    }
}

}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    msecs = 10000;
    bench::start_pages();
    for (int id = 0; id < PAGEID_LAST; ++id) bench_page(static_cast<PageID>(id));
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    return 0;
}
