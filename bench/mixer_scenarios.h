// The two models the mixer-pass benchmarks run, shared by the host and the
// Cortex-M3 builds so both measure the same pass.
#pragma once

namespace bench {

// A 4-channel plane: 8 lines, expo and dual rates on the three sticks.
void setup_typical_plane();
// The worst case: 104 lines with 13-point smoothed curves, delay lines,
// swash 120 on three cyclic channels and speed limits on all 16 channels.
void setup_worst_case();
// One pass, 5 ms after the last.
void run_pass();

}  // namespace bench
