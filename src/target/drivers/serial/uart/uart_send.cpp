// The DMA frame sender and the duplex switch. Serial protocol images carry
// their own copy; the interrupt handlers and `busy` stay in the firmware.
#include "cm3/dma.h"
#include "cm3/usart.h"
#include "target/drivers/serial/uart.h"

void UART_SetDuplex(uart_duplex duplex) {
    if (duplex == UART_DUPLEX_HALF) {
        usart_enable_halfduplex(USART1);
        usart_set_mode(USART1, USART_MODE_RX);
    } else {
        usart_disable_halfduplex(USART1);
        usart_set_mode(USART1, USART_MODE_TX_RX);
    }
}

u8 UART_Send(u8* data, u16 len) {
    if (busy) return 1;
    busy = 1;
    if (usart_halfduplex_enabled(USART1)) usart_set_mode(USART1, USART_MODE_TX);
    dma_channel_reset(DMA1, DMA_CHANNEL4);
    dma_set_peripheral_address(DMA1, DMA_CHANNEL4, USART1_DR);
    dma_set_memory_address(DMA1, DMA_CHANNEL4, dma_address(data));
    dma_set_number_of_data(DMA1, DMA_CHANNEL4, len);
    dma_set_read_from_memory(DMA1, DMA_CHANNEL4);
    dma_enable_memory_increment_mode(DMA1, DMA_CHANNEL4);
    dma_set_peripheral_size(DMA1, DMA_CHANNEL4, DMA_CCR_PSIZE_8BIT);
    dma_set_memory_size(DMA1, DMA_CHANNEL4, DMA_CCR_MSIZE_8BIT);
    dma_set_priority(DMA1, DMA_CHANNEL4, DMA_CCR_PL_LOW);
    dma_enable_transfer_complete_interrupt(DMA1, DMA_CHANNEL4);
    dma_enable_channel(DMA1, DMA_CHANNEL4);
    usart_enable_tx_dma(USART1);
    return 0;
}
