// End of a DMA frame: the controller is done one character before the line,
// so `busy` clears on the USART's transmission-complete interrupt.
#include "cm3/dma.h"
#include "cm3/usart.h"
#include "cm3/vectors.h"
#include "target/drivers/serial/uart.h"

extern "C" void isr_dma1_channel4(void) {
    dma_clear_interrupt_flags(DMA1, DMA_CHANNEL4, DMA_TCIF);
    dma_disable_transfer_complete_interrupt(DMA1, DMA_CHANNEL4);
    usart_disable_tx_dma(USART1);
    dma_disable_channel(DMA1, DMA_CHANNEL4);
    usart_enable_tx_complete_interrupt(USART1);
}

extern "C" void isr_usart1(void) {
    const u32 status = usart_get_status(USART1);
    const u8 data = static_cast<u8>(usart_recv(USART1));
    if ((status & USART_SR_TC) && usart_tx_complete_interrupt_enabled(USART1)) {
        usart_disable_tx_complete_interrupt(USART1);
        if (tx_callback) tx_callback(0, static_cast<u8>(status));
        if (usart_halfduplex_enabled(USART1)) usart_set_mode(USART1, USART_MODE_RX);
        busy = 0;
    }
    if (!busy && (status & USART_SR_RXNE) && rx_callback) rx_callback(data, static_cast<u8>(status));
}
