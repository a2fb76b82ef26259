// The channel reads on the Cortex-M3 target: sticks through the real
// normalisation, switch positions from what the test set.
#include "config/tx.h"
#include "inputs.h"
#include "support/controls.h"
#include "support/power_on.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/channels.h"

namespace {
s32 switches[INP_LAST];  // by source index
}  // namespace

s32 CHAN_ReadInput(int channel) {
    if (channel >= INP_AILERON && channel <= INP_AUX2) return ADC_NormalizeChannel(channel);
    return channel > INP_AUX2 && channel < INP_LAST ? switches[channel] : 0;
}

namespace qvtest {

void reset_platform() {
    power_on();
    Transmitter.ignore_src = 0x3fu << INP_SWA0;
    reset_sticks();
    for (int i = INP_HOLD0; i < INP_LAST; i++)
        switches[i] = (INPUT_SwitchPos(i) == 0 && i < INP_SWA0) ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
}

bool set_switch(int first, int position) {
    const int positions = INPUT_NumSwitchPos(first);
    if (position < 0 || position >= positions) return false;
    for (int p = 0; p < positions; p++) switches[first + p] = p == position ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
    return true;
}

}  // namespace qvtest
