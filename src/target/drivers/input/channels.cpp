/*
 * Routes a source by its index: INP_AILERON to INP_AUX2 go to the ADC driver, the rest to the
 * switch driver, whose yes-or-no answer CHAN_ReadInput stretches to full scale.
 */
#include "target/drivers/input/channels.h"

#include "inputs.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/switch.h"

void CHAN_Init(void) {
    ADC_Init();
    SWITCH_Init();
}

s32 CHAN_ReadRawInput(int channel) {
    if (channel >= INP_AILERON && channel <= INP_AUX2) return ADC_ReadRawInput(channel);
    return SWITCH_ReadRawInput(channel);
}

s32 CHAN_ReadInput(int channel) {
    if (channel >= INP_AILERON && channel <= INP_AUX2) return ADC_NormalizeChannel(channel);
    return SWITCH_ReadRawInput(channel) ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
}
