// The channel log (--channels-log): after every mixer pass, the virtual
// time in microseconds and the 16 output channels, comma-separated.
#include "cm3/nvic.h"
#include "extension.h"
#include "run.h"
#include "sim/mcu/mcu.h"

namespace emu {
namespace {

constexpr int kMixerVector = sim::vector_of_irq(NVIC_EXTI1_IRQ);

void attach(Run& run) {
    Output& out = run.output("--channels-log");
    if (!out.is_open()) return;
    sim::mcu().nvic.on_return([&out, &run](int vec) {
        if (vec != kMixerVector) return;
        int32_t values[Run::kChannels];
        run.read_channels(values);
        out.printf("%llu", static_cast<unsigned long long>(sim::mcu().now() / 1000));
        for (int32_t v : values) out.printf(",%d", static_cast<int>(v));
        out.printf("\n");
    });
}

const bool registered = add_extension({
    .name = "channels",
    .options = {},
    .outputs = {"--channels-log"},
    .actions = {},
    .accept = {},
    .attach = attach,
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu
