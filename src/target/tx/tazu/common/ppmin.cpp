// Port and timer set-up of the trainer input; the decoding is in ppmin_isr.
#include "target/tx/tazu/common/ppmin.h"

#include "cm3/exti.h"
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/timer.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/serial/uart.h"

volatile u8 ppmSync;
volatile s32 ppmChannels[MAX_PPM_IN_CHANNELS];
volatile u8 ppmin_num_channels;

namespace {
// TIM1 is the decoder's only while it runs: otherwise the PPM output may
// hold it, or its clock is off.
bool decoding;
}  // namespace

void PPMin_TIM_Init(void) {
    rcc_periph_clock_enable(RCC_TIM1);
    timer_disable_counter(TIM1);
    rcc_periph_reset_pulse(RST_TIM1);
    timer_set_mode(TIM1, TIM_CR1_CKD_CK_INT, TIM_CR1_CMS_EDGE, TIM_CR1_DIR_UP);
    timer_set_prescaler(TIM1, 35);  // 72 MHz / 36: 0.5 us a count
    timer_set_period(TIM1, 0xffff);
    timer_disable_preload(TIM1);
    timer_continuous_mode(TIM1);
    constexpr tim_oc_id kChannels[] = {TIM_OC1, TIM_OC2, TIM_OC3, TIM_OC4};
    for (tim_oc_id oc : kChannels) timer_disable_oc_output(TIM1, oc);
    timer_set_oc_mode(TIM1, TIM_OC1, TIM_OCM_FROZEN);
    timer_disable_irq(TIM1, TIM_DIER_CC1IE);
    // Load the prescaler now rather than at the first overflow.
    timer_generate_event(TIM1, TIM_EGR_UG);
    timer_clear_flag(TIM1, TIM_SR_UIF);
    timer_disable_counter(TIM1);
}

void PPMin_Init(void) {
    UART_Stop();
    rcc_periph_clock_enable(RCC_TIM1);
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_AFIO);
    nvic_enable_irq(NVIC_EXTI9_5_IRQ);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO9);
    exti_select_source(EXTI9, GPIOA);
    exti_set_trigger(EXTI9, EXTI_TRIGGER_RISING);
    exti_disable_request(EXTI9);
}

void PPMin_Start(void) {
    if (Model.protocol == PROTOCOL_PPM) CLOCK_StopTimer();  // the PPM output runs on TIM1 too
    PPMin_Init();
    ppmSync = 0;
    // The PPM output leaves TIM1 at another rate and period; set it up again.
    PPMin_TIM_Init();
    PPMin_ResetDecoder();
    timer_enable_counter(TIM1);
    nvic_enable_irq(NVIC_EXTI9_5_IRQ);
    exti_enable_request(EXTI9);
    decoding = true;
}

void PPMin_Stop(void) {
    nvic_disable_irq(NVIC_EXTI9_5_IRQ);
    exti_disable_request(EXTI9);
    if (decoding) timer_disable_counter(TIM1);
    decoding = false;
    ppmSync = 0;
}
