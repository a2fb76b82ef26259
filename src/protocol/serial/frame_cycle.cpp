#include "protocol/serial/frame_cycle.h"

#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/serial/uart.h"

namespace {
enum : u8 { ST_DATA0 = 0, ST_DATA1 = 1 };
constexpr u16 kFirstLeadUs = 50, kLeadStepUs = 50, kMaxLeadUs = 2000;
}  // namespace

void SERIAL_CycleStart(SerialCycle* cycle) {
    cycle->state = ST_DATA0;
    cycle->mixer_runtime = kFirstLeadUs;
}

u16 SERIAL_CycleStep(SerialCycle* cycle, u16 period_us, void (*send_frame)(void)) {
    switch (cycle->state) {
    case ST_DATA0:
        CLOCK_RunMixer();
        cycle->state = ST_DATA1;
        return cycle->mixer_runtime;
    case ST_DATA1:
        if (mixer_sync != MIX_DONE && cycle->mixer_runtime < kMaxLeadUs) cycle->mixer_runtime += kLeadStepUs;
        // While the last frame is still going out its buffer is being read:
        // drop this one without touching it.
        if (!busy) send_frame();
        cycle->state = ST_DATA0;
        return period_us - cycle->mixer_runtime;
    default:
        return period_us;
    }
}
