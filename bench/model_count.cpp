// Cortex-M3 instructions of a model load and a model save, counted under
// QEMU by the instruction-count plugin between the two marker functions.
// The model file lives in RAM here (mem_file), so the figures are the
// processor's work without the flash traffic (bench_model on the host gives
// that in virtual time). It holds no module image: the load's look-up of the
// protocol's image finds none.
#include <stdio.h>
#include <string.h>

#include <string>

#include "config/model.h"
#include "mem_file.h"
#include "model_scenarios.h"

extern "C" {
// The plugin watches the entries of these two; they must stay real calls.
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {
void measure(const char* name, const std::string& text) {
    bench::mem_file_put("models/model1.ini", text);
    printf("load, %s (%u bytes): ", name, static_cast<unsigned>(text.size()));
    fflush(stdout);
    bench_begin();
    CONFIG_ReadModel(1);
    bench_end();
    printf("save, %s: ", name);
    fflush(stdout);
    bench_begin();
    CONFIG_WriteModel(1);
    bench_end();
}
}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    measure("typical model", bench::typical_model_text());
    measure("4 KB model", bench::big_model_text());
    return 0;
}
