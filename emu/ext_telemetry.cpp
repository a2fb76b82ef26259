// The telemetry log (--telemetry-log): after every protocol-timer interrupt
// that wrote the telemetry store, the virtual time in microseconds and each
// value written as `id=value`. The protocol marks what it writes and the main
// loop clears the marks in its sweep, so a value counts as written when its
// mark appears or when it changes under a standing mark.
#include "cm3/nvic.h"
#include "extension.h"
#include "run.h"
#include "sim/mcu/mcu.h"

namespace emu {
namespace {

constexpr int kProtocolTimerVector = sim::vector_of_irq(NVIC_TIM4_IRQ);

Run::TelemetryView g_seen;

bool marked(const Run::TelemetryView& t, int id) { return t.updated[id / 32] >> (id % 32) & 1; }

void log_updates(Output& out, const Run::TelemetryView& now) {
    bool any = false;
    for (int id = 1; id < Run::kTelemetryIds; ++id) {
        if (!marked(now, id) || (marked(g_seen, id) && now.value[id] == g_seen.value[id])) continue;
        if (!any) out.printf("%llu", static_cast<unsigned long long>(sim::mcu().now() / 1000));
        any = true;
        out.printf(" %d=%d", id, static_cast<int>(now.value[id]));
    }
    if (any) out.printf("\n");
    g_seen = now;
}

void attach(Run& run) {
    g_seen = {};
    Output& out = run.output("--telemetry-log");
    if (!out.is_open()) return;
    sim::mcu().nvic.on_return([&out, &run](int vec) {
        if (vec == kProtocolTimerVector) log_updates(out, run.read_telemetry());
    });
}

const bool registered = add_extension({
    .name = "telemetry",
    .options = {},
    .outputs = {"--telemetry-log"},
    .actions = {},
    .accept = {},
    .attach = attach,
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu
