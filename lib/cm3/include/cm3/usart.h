// USART1 (the module port): line set-up, DMA transmit, status and data.
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

enum : uint32_t { USART1 = PERIPH_USART1 };
// The data register as a DMA peripheral address.
constexpr uint32_t USART1_DR = PERIPH_USART1 + 0x04;

enum : uint32_t { USART_PARITY_NONE = 0, USART_PARITY_EVEN = 1u << 10, USART_PARITY_ODD = 3u << 9 };
enum : uint32_t {
    USART_STOPBITS_1 = 0u << 12, USART_STOPBITS_0_5 = 1u << 12,
    USART_STOPBITS_2 = 2u << 12, USART_STOPBITS_1_5 = 3u << 12,
};
enum : uint32_t { USART_MODE_RX = 1u << 2, USART_MODE_TX = 1u << 3, USART_MODE_TX_RX = 3u << 2 };
enum : uint32_t { USART_FLOWCONTROL_NONE = 0 };
// SR flags.
enum : uint32_t {
    USART_SR_PE = 1u << 0, USART_SR_FE = 1u << 1, USART_SR_ORE = 1u << 3,
    USART_SR_RXNE = 1u << 5, USART_SR_TC = 1u << 6, USART_SR_TXE = 1u << 7,
};

void usart_set_baudrate(uint32_t usart, uint32_t baud);
// 8 or 9 bits a word, the parity bit included.
void usart_set_databits(uint32_t usart, uint32_t bits);
uint32_t usart_get_databits(uint32_t usart);
void usart_set_parity(uint32_t usart, uint32_t parity);
uint32_t usart_get_parity(uint32_t usart);
void usart_set_stopbits(uint32_t usart, uint32_t stopbits);
void usart_set_mode(uint32_t usart, uint32_t mode);
void usart_set_flow_control(uint32_t usart, uint32_t flowcontrol);
void usart_enable(uint32_t usart);
void usart_disable(uint32_t usart);
bool usart_enabled(uint32_t usart);
// Single-wire half duplex on the transmit pin.
void usart_enable_halfduplex(uint32_t usart);
void usart_disable_halfduplex(uint32_t usart);
bool usart_halfduplex_enabled(uint32_t usart);
void usart_enable_tx_dma(uint32_t usart);
void usart_disable_tx_dma(uint32_t usart);
void usart_enable_rx_interrupt(uint32_t usart);
void usart_disable_rx_interrupt(uint32_t usart);
void usart_enable_tx_complete_interrupt(uint32_t usart);
void usart_disable_tx_complete_interrupt(uint32_t usart);
bool usart_tx_complete_interrupt_enabled(uint32_t usart);
uint32_t usart_get_status(uint32_t usart);
uint16_t usart_recv(uint32_t usart);
// Waits until the data register is free, then writes it.
void usart_send_blocking(uint32_t usart, uint16_t data);
