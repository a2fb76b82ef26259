// Nested vectored interrupt controller and the system exceptions' priorities.
#pragma once
#include "cm3/common.h"

// IRQ numbers of the STM32F103 (system exceptions negative, as CMSIS counts them).
enum : int {
    NVIC_SYSTICK_IRQ = -1,
    NVIC_WWDG_IRQ = 0,
    NVIC_EXTI0_IRQ = 6, NVIC_EXTI1_IRQ = 7, NVIC_EXTI2_IRQ = 8, NVIC_EXTI3_IRQ = 9,
    NVIC_EXTI4_IRQ = 10,
    NVIC_DMA1_CHANNEL1_IRQ = 11, NVIC_DMA1_CHANNEL2_IRQ = 12, NVIC_DMA1_CHANNEL3_IRQ = 13,
    NVIC_DMA1_CHANNEL4_IRQ = 14, NVIC_DMA1_CHANNEL5_IRQ = 15, NVIC_DMA1_CHANNEL6_IRQ = 16,
    NVIC_DMA1_CHANNEL7_IRQ = 17,
    NVIC_ADC1_2_IRQ = 18, NVIC_USB_HP_CAN_TX_IRQ = 19, NVIC_USB_LP_CAN_RX0_IRQ = 20,
    NVIC_EXTI9_5_IRQ = 23,
    NVIC_TIM1_BRK_IRQ = 24, NVIC_TIM1_UP_IRQ = 25, NVIC_TIM1_TRG_COM_IRQ = 26,
    NVIC_TIM1_CC_IRQ = 27, NVIC_TIM2_IRQ = 28, NVIC_TIM3_IRQ = 29, NVIC_TIM4_IRQ = 30,
    NVIC_SPI1_IRQ = 35, NVIC_SPI2_IRQ = 36, NVIC_USART1_IRQ = 37,
    NVIC_EXTI15_10_IRQ = 40, NVIC_USB_WAKEUP_IRQ = 42, NVIC_TIM6_IRQ = 54,
    NVIC_IRQ_COUNT = 60,
};

void nvic_enable_irq(int irqn);
void nvic_disable_irq(int irqn);
void nvic_set_pending_irq(int irqn);
void nvic_clear_pending_irq(int irqn);
uint8_t nvic_get_pending_irq(int irqn);
// Full priority byte; only the upper four bits are implemented.
void nvic_set_priority(int irqn, uint8_t priority);
