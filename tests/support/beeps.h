// The last beep the buzzer was given, as the tests of its callers see it: on
// the host read from the simulated timer, on the Cortex-M3 target (where the
// STM32 timer is not there) from a stand-in of the buzzer driver.
#pragma once
#include "common.h"

namespace qvtest {

struct Beep {
    unsigned hz;       // pitch set last
    bool full_volume;  // at level 100
    u32 end_ms;        // when the sound slot ends it
};
Beep last_beep();

}  // namespace qvtest
