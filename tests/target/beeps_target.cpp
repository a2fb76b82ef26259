// The buzzer driver's stand-in on the Cortex-M3 test machine, which has no
// STM32 timer: it keeps what the last beep asked for.
#include "music.h"
#include "support/beeps.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
qvtest::Beep beep;
}

void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    beep.hz = frequency;
    beep.full_volume = volume == 100;
}
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*)(void)) { beep.end_ms = CLOCK_getms() + msec; }
void SOUND_Start(unsigned msec, u16 (*cb)(void), u8) { SOUND_StartWithoutVibrating(msec, cb); }
void SOUND_Stop(void) {}

namespace qvtest {
Beep last_beep() { return beep; }
}  // namespace qvtest
