// A true reset of the firmware for a test: its data as linked, its bss zero.
// On the host the simulated transmitter powers on with it; on the Cortex-M3
// target, which runs the logic without the board, the start-up code's copy
// is made again.
#pragma once

namespace qvtest {

void power_on();

}  // namespace qvtest
