// The vibration motor on PD2 (push-pull output, high = on).
#include "target/drivers/haptic/vibratingmotor.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "config/tx.h"

void VIBRATINGMOTOR_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOD);
    // Clearing first keeps the motor off when the pin becomes an output.
    gpio_clear(GPIOD, GPIO2);
    gpio_set_mode(GPIOD, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO2);
}

void VIBRATINGMOTOR_Start(void) {
    if (Transmitter.vibration_state) gpio_set(GPIOD, GPIO2);
}

// Ignores the setting, so a running motor still stops after vibration is disabled.
void VIBRATINGMOTOR_Stop(void) { gpio_clear(GPIOD, GPIO2); }
