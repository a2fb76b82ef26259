// Cortex-M3 instructions for one mixer pass, counted under QEMU by the
// instruction-count plugin between the two marker functions.
#include <stdio.h>

#include "mixer.h"
#include "mixer_scenarios.h"
#include "target/drivers/mcu/stm32/clock.h"

extern "C" {
// The plugin watches the entries of these two; they must stay real calls.
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
}

namespace {

void measure(const char* name, void (*setup)()) {
    setup();
    printf("%s: ", name);
    fflush(stdout);
    msecs = msecs + 5;
    bench_begin();
    MIXER_CalcChannels();
    bench_end();
}

}  // namespace

int main() {
    bench_begin();  // calibration: the markers alone
    bench_end();
    measure("mixer pass, typical 4-channel plane", bench::setup_typical_plane);
    measure("mixer pass, worst case", bench::setup_worst_case);
    return 0;
}
