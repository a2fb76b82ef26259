// TIM1 counts at 1 MHz; each DMA transfer on the update event loads the
// next slot's period, so a whole pulse train runs without the processor.
#include "target/tx/tazu/common/protocol/pwm.h"

#include "cm3/dma.h"
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/timer.h"
#include "config/model.h"
#include "target/drivers/serial/uart.h"

namespace {
constexpr u32 kPrescaler1MHz = 71;
constexpr u32 kFirstPeriod = 22500;
}  // namespace

void PWM_Initialize(void) {
    UART_Stop();  // the pulses use the UART's transmit pin
    rcc_periph_clock_enable(RCC_TIM1);
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_DMA1);
    rcc_periph_clock_enable(RCC_AFIO);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO9);
    rcc_periph_reset_pulse(RST_TIM1);
    timer_set_mode(TIM1, TIM_CR1_CKD_CK_INT, TIM_CR1_CMS_EDGE, TIM_CR1_DIR_UP);
    timer_set_prescaler(TIM1, kPrescaler1MHz);
    timer_set_oc_mode(TIM1, TIM_OC2, TIM_OCM_FORCE_HIGH);
}

void PWM_Stop(void) {
    if (Model.ppmin_mode) return;  // the trainer input owns the pin
    timer_disable_counter(TIM1);
    nvic_disable_irq(NVIC_DMA1_CHANNEL3_IRQ);
    dma_disable_transfer_complete_interrupt(DMA1, DMA_CHANNEL3);
    dma_disable_channel(DMA1, DMA_CHANNEL3);
    rcc_periph_clock_disable(RCC_TIM1);
    UART_Initialize();
}

void PPM_Enable(unsigned active_time, volatile u16* pulses, u8 num_pulses, u8 polarity) {
    if (!pulses || !num_pulses) return;
    dma_channel_reset(DMA1, DMA_CHANNEL3);
    dma_set_peripheral_address(DMA1, DMA_CHANNEL3, timer_arr_address(TIM1));
    dma_set_memory_address(DMA1, DMA_CHANNEL3, dma_address(pulses));
    dma_set_number_of_data(DMA1, DMA_CHANNEL3, num_pulses);
    dma_set_read_from_memory(DMA1, DMA_CHANNEL3);
    dma_enable_memory_increment_mode(DMA1, DMA_CHANNEL3);
    dma_set_peripheral_size(DMA1, DMA_CHANNEL3, DMA_CCR_PSIZE_16BIT);
    dma_set_memory_size(DMA1, DMA_CHANNEL3, DMA_CCR_MSIZE_16BIT);
    dma_set_priority(DMA1, DMA_CHANNEL3, DMA_CCR_PL_VERY_HIGH);
    dma_enable_channel(DMA1, DMA_CHANNEL3);
    timer_set_oc_value(TIM1, TIM_OC2, active_time);
    timer_set_period(TIM1, kFirstPeriod);
    if (polarity) timer_set_oc_polarity_high(TIM1, TIM_OC2);
    else timer_set_oc_polarity_low(TIM1, TIM_OC2);
    timer_set_oc_mode(TIM1, TIM_OC2, TIM_OCM_PWM1);
    timer_enable_oc_output(TIM1, TIM_OC2);
    timer_enable_break_main_output(TIM1);
    timer_set_dma_on_update_event(TIM1);
    timer_enable_irq(TIM1, TIM_DIER_CC2DE);
    // The forced update restarts the count and fetches the first slot.
    timer_generate_event(TIM1, TIM_EGR_UG);
    timer_enable_counter(TIM1);
}
