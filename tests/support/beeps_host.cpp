// The last beep read back from the simulated buzzer timer (TIM2 channel 2).
#include "support/beeps.h"
#include "support/buzzer.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace qvtest {

Beep last_beep() {
    const BuzzerState b = buzzer_now();
    const uint32_t period = sim::mcu().tim2.arr();
    return {b.hz, b.on && b.compare == period / 2, msec_cbtime[TIMER_SOUND]};
}

}  // namespace qvtest
