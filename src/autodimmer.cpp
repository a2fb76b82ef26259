// Auto-dimmer: key presses (and a shown video picture) count as activity.
#include "autodimmer.h"

#include "config/tx.h"
#include "target/drivers/backlight/backlight.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
AutoDimmerState auto_dimmer_state;
u32 last_time;

bool dimming_enabled() {
    // A timer of 0 turns dimming off, and so does a dim value that would not be darker than the
    // normal backlight.
    return Transmitter.auto_dimmer.timer != 0 &&
           Transmitter.auto_dimmer.backlight_dim_value < Transmitter.backlight;
}
}  // namespace

void AUTODIMMER_Init(void) {
    last_time = CLOCK_getms();
    auto_dimmer_state = AUTODIMMER_STOP;
}

void AUTODIMMER_Check(void) {
    // Activity restarts the period even while dimming is disabled.
    last_time = CLOCK_getms();
    if (dimming_enabled() && auto_dimmer_state == AUTODIMMER_START) {
        BACKLIGHT_Brightness(Transmitter.backlight);
        auto_dimmer_state = AUTODIMMER_STOP;
    }
}

void AUTODIMMER_Update(void) {
    if (!dimming_enabled() || auto_dimmer_state != AUTODIMMER_STOP) return;
    const u32 now = CLOCK_getms();
    // The unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (now - last_time < Transmitter.auto_dimmer.timer) return;
    last_time = now;
    BACKLIGHT_Brightness(Transmitter.auto_dimmer.backlight_dim_value);
    auto_dimmer_state = AUTODIMMER_START;
}
