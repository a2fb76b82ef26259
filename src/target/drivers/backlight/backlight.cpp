// Backlight: 0 leaves PB1 floating (dark), 10 drives it high without PWM,
// 1..9 give a duty cycle of that many tenths.
#include "target/drivers/backlight/backlight.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/timer.h"

namespace {
constexpr u32 kPeriod = 719;  // 72 MHz / 720 = 100 kHz
}

void BACKLIGHT_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOB);
    rcc_periph_clock_enable(RCC_TIM3);
    gpio_set_mode(GPIOB, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO1);
    timer_set_mode(TIM3, TIM_CR1_CKD_CK_INT, TIM_CR1_CMS_EDGE, TIM_CR1_DIR_UP);
    timer_set_oc_mode(TIM3, TIM_OC4, TIM_OCM_PWM1);
    timer_enable_oc_preload(TIM3, TIM_OC4);
    timer_set_oc_polarity_high(TIM3, TIM_OC4);
    timer_enable_oc_output(TIM3, TIM_OC4);
    timer_enable_preload(TIM3);
    timer_set_prescaler(TIM3, 0);
    timer_set_period(TIM3, kPeriod);
}

void BACKLIGHT_Brightness(u8 brightness) {
    timer_disable_counter(TIM3);
    if (brightness == 0) {
        gpio_set_mode(GPIOB, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO1);
    } else if (brightness >= 10) {
        gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO1);
        gpio_set(GPIOB, GPIO1);
    } else {
        gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO1);
        timer_set_oc_value(TIM3, TIM_OC4, brightness * (kPeriod + 1) / 10);
        // Load the preloaded compare value before the counter runs.
        timer_generate_event(TIM3, TIM_EGR_UG);
        timer_enable_counter(TIM3);
    }
}
