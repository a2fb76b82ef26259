// The controls as logic tests and benchmarks set them, on the host and on
// the Cortex-M3 target alike. Sticks go through the real normalisation on
// both; switch positions through the simulated contacts on the host and
// through a stand-in of the channel reads on the target, where the input
// drivers cannot run.
#pragma once
#include "common.h"

namespace qvtest {

// A fresh platform: the firmware from a true reset (support/power_on.h),
// every stick centred, every switch in position 0, the add-on switches absent.
void reset_platform();
// Stick or knob, source index 1..5, to a normalised value -10000..10000.
void set_stick(int input, s32 value);
// The built-in switch whose position 0 is source `first` to `position`;
// false for a position it does not have.
bool set_switch(int first, int position);

// Shared by both platforms: a calibration under which an averaged ADC
// reading is the normalised value plus 20000, sticks centred.
void reset_sticks();

}  // namespace qvtest
