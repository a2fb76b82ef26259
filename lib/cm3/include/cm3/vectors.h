// Interrupt handlers, by name. Every one has a weak default that does nothing;
// the firmware defines the ones it uses. The list also builds the vector table
// on the part and the dispatch table on the host.
#pragma once

// X(vector index, handler name); IRQ n sits at index 16 + n.
#define CM3_VECTORS(X)                                                              \
    X(2, isr_nmi) X(3, isr_hard_fault) X(4, isr_mem_manage) X(5, isr_bus_fault)     \
    X(6, isr_usage_fault) X(11, isr_svc) X(12, isr_debug_monitor) X(14, isr_pendsv) \
    X(15, isr_systick)                                                              \
    X(22, isr_exti0) X(23, isr_exti1) X(24, isr_exti2) X(25, isr_exti3)             \
    X(26, isr_exti4) X(27, isr_dma1_channel1) X(28, isr_dma1_channel2)              \
    X(29, isr_dma1_channel3) X(30, isr_dma1_channel4) X(31, isr_dma1_channel5)      \
    X(32, isr_dma1_channel6) X(33, isr_dma1_channel7) X(34, isr_adc1_2)             \
    X(35, isr_usb_hp_can_tx) X(36, isr_usb_lp_can_rx0) X(39, isr_exti9_5)           \
    X(40, isr_tim1_brk) X(41, isr_tim1_up) X(42, isr_tim1_trg_com) X(43, isr_tim1_cc) \
    X(44, isr_tim2) X(45, isr_tim3) X(46, isr_tim4) X(51, isr_spi1) X(52, isr_spi2) \
    X(53, isr_usart1) X(56, isr_exti15_10) X(58, isr_usb_wakeup) X(70, isr_tim6)

#define CM3_VECTOR_COUNT 76

#define CM3_DECLARE_HANDLER(index, name) void name(void);
extern "C" {
CM3_VECTORS(CM3_DECLARE_HANDLER)
}
#undef CM3_DECLARE_HANDLER
