// STM32F1 USART: SR, DR, BRR, CR1..CR3 (RM0008, USART registers).
#include "cm3/usart.h"

#include "cm3/rcc.h"
#include "mmio.h"

using namespace cm3reg;

namespace {
// Offsets from the USART base address. Settings live in the registers alone, so the getters read
// them back from hardware.
enum : uint32_t { SR = 0x00, DR = 0x04, BRR = 0x08, CR1 = 0x0C, CR2 = 0x10, CR3 = 0x14 };
constexpr uint32_t kM = 1u << 12, kUe = 1u << 13, kParity = 3u << 9, kModes = 3u << 2;
constexpr uint32_t kRxneie = 1u << 5, kTcie = 1u << 6, kStop = 3u << 12;
constexpr uint32_t kHdsel = 1u << 3, kDmat = 1u << 7, kFlow = 3u << 8;
// USART1 sits on APB2, the others on APB1.
uint32_t pclk(uint32_t usart) { return usart == USART1 ? rcc_apb2_frequency : rcc_apb1_frequency; }
}  // namespace

// At 36 MHz and 115200 baud the quotient 312.5 is rounded to 313. baud must not be zero, and a
// later change of bus clock needs another call.
void usart_set_baudrate(uint32_t usart, uint32_t baud) {
    // 16x oversampling: BRR holds fck / baud with four fraction bits, rounded.
    r32(usart + BRR) = (pclk(usart) + baud / 2) / baud;
}
void usart_set_databits(uint32_t usart, uint32_t bits) {
    // The word length includes the parity bit, so 8 data bits plus parity need 9 here. Values
    // other than 8 select 9.
    if (bits == 8) clear_bits(usart + CR1, kM);
    else set_bits(usart + CR1, kM);
}
uint32_t usart_get_databits(uint32_t usart) { return (r32(usart + CR1) & kM) ? 9 : 8; }
void usart_set_parity(uint32_t usart, uint32_t parity) { modify(usart + CR1, kParity, parity); }
// Returns the bits in register position, the form usart_set_parity takes.
uint32_t usart_get_parity(uint32_t usart) { return r32(usart + CR1) & kParity; }
void usart_set_stopbits(uint32_t usart, uint32_t stopbits) { modify(usart + CR2, kStop, stopbits); }
void usart_set_mode(uint32_t usart, uint32_t mode) { modify(usart + CR1, kModes, mode); }
void usart_set_flow_control(uint32_t usart, uint32_t flowcontrol) { modify(usart + CR3, kFlow, flowcontrol); }
void usart_enable(uint32_t usart) { set_bits(usart + CR1, kUe); }
void usart_disable(uint32_t usart) { clear_bits(usart + CR1, kUe); }
bool usart_enabled(uint32_t usart) { return r32(usart + CR1) & kUe; }
void usart_enable_halfduplex(uint32_t usart) { set_bits(usart + CR3, kHdsel); }
void usart_disable_halfduplex(uint32_t usart) { clear_bits(usart + CR3, kHdsel); }
bool usart_halfduplex_enabled(uint32_t usart) { return r32(usart + CR3) & kHdsel; }
// This only lets the USART raise DMA requests; the DMA channel itself is set up separately.
void usart_enable_tx_dma(uint32_t usart) { set_bits(usart + CR3, kDmat); }
void usart_disable_tx_dma(uint32_t usart) { clear_bits(usart + CR3, kDmat); }
void usart_enable_rx_interrupt(uint32_t usart) { set_bits(usart + CR1, kRxneie); }
void usart_disable_rx_interrupt(uint32_t usart) { clear_bits(usart + CR1, kRxneie); }
// Transmission complete means the last stop bit has left, unlike TXE, which only says DR is free.
void usart_enable_tx_complete_interrupt(uint32_t usart) { set_bits(usart + CR1, kTcie); }
void usart_disable_tx_complete_interrupt(uint32_t usart) { clear_bits(usart + CR1, kTcie); }
bool usart_tx_complete_interrupt_enabled(uint32_t usart) { return r32(usart + CR1) & kTcie; }
// Reading the status and then DR clears the receive error flags, so take the status before
// usart_recv.
uint32_t usart_get_status(uint32_t usart) { return r32(usart + SR); }
// Does not wait: check the receive flag first, as reading DR clears it. With parity on, the top
// bit of the word is the parity bit.
uint16_t usart_recv(uint32_t usart) { return static_cast<uint16_t>(r32(usart + DR) & 0x1ff); }
void usart_send_blocking(uint32_t usart, uint16_t data) {
    while (!(r32(usart + SR) & USART_SR_TXE)) {
    }
    // Returns once DR is loaded; the frame may still be shifting out, so do not disable the USART
    // straight away.
    r32(usart + DR) = data & 0x1ff;
}
