// The load page over the simulated flash: opening it on 10 and on 255 models
// (every model file is opened to count them, and each visible row reads its
// model's name) and one scroll step past the last visible row. Each run
// reports the virtual time the firmware spends ("virtual_ms").
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cm3/host.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "sim/mcu/mcu.h"
#include "support/screen.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/storage/spi_flash.h"
#include "virtual_time.h"

namespace {

// A volume of `models` model files, mounted, with model 1 current.
class Models {
  public:
    explicit Models(int models) {
        volume_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512");
        volume_.mtool("mmd", "::models");
        volume_.mtool("mmd", "::layout");
        char tmpl[] = "/tmp/qv-models-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        for (int n = 1; n <= models; ++n)
            std::ofstream(dir + "/model" + std::to_string(n) + ".ini") << "name=Glider " << n << "\n";
        volume_.mtool("mcopy", dir + "/*.ini ::models/");
        qvtest::shell("rm -rf '" + dir + "'");
        volume_.fit();
        cm3_host_power_on();
        CLOCK_Init();
        SPIFlash_Init();
        FS_Init();
        memset(&Display, 0, sizeof Display);
        qvtest::start_screen();
        Transmitter.splash_delay = 0;
        CONFIG_ReadModel(1);
        PAGE_Init();
        GUI_RefreshScreen();
    }

  private:
    qvtest::Volume volume_;
};

void open_page() {
    PAGE_PushByID(PAGEID_LOADSAVE, LOAD_MODEL);
    GUI_RefreshScreen();
}

void run(benchmark::State& state, void (*op)(), bool scroll) {
    Models volume(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        if (scroll) {
            open_page();
            guiScrollable_t* list = &gui_objs.u.loadsave.scrollable;
            GUI_SetSelected(GUI_ShowScrollableRowCol(list, 10, 0));
            GUI_RefreshScreen();
        }
        total += virtual_ms(op);
        PAGE_Pop();
    }
    state.counters["virtual_ms"] = total / static_cast<double>(state.iterations());
}

// From the last visible row to the next: the list scrolls by a row.
void next_row() {
    guiScrollable_t* list = &gui_objs.u.loadsave.scrollable;
    GUI_SetSelected(GUI_ScrollableGetNextSelectable(list, GUI_GetSelected()));
    GUI_RefreshScreen();
}

void Open(benchmark::State& s) { run(s, open_page, false); }
void ScrollStep(benchmark::State& s) { run(s, next_row, true); }
BENCHMARK(Open)->Arg(10)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScrollStep)->Arg(10)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
