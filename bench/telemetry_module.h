// A protocol module standing in for a real one in the Cortex-M3 benchmarks:
// an image in the load area that answers every command with "telemetry on".
#pragma once

namespace bench {

// The model's protocol is PPM and its module answers "telemetry on".
void telemetry_on(void);
// The load area forgets the stand-in: no protocol is loaded.
void telemetry_off(void);

}  // namespace bench
