// Ends a pulse train that finishes with its DMA transfer.
#include "cm3/dma.h"
#include "cm3/nvic.h"
#include "cm3/timer.h"
#include "cm3/vectors.h"

extern "C" void isr_dma1_channel3(void) {
    if (!dma_get_interrupt_flag(DMA1, DMA_CHANNEL3, DMA_TCIF)) return;
    timer_disable_counter(TIM1);
    nvic_disable_irq(NVIC_DMA1_CHANNEL3_IRQ);
    dma_clear_interrupt_flags(DMA1, DMA_CHANNEL3, DMA_TCIF);
    dma_disable_transfer_complete_interrupt(DMA1, DMA_CHANNEL3);
    dma_disable_channel(DMA1, DMA_CHANNEL3);
}
