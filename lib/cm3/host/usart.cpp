/*
 * Runs the USART calls on the simulated USART1, whatever port address is passed. Most settings go
 * through cr1 or cr3, which replace just the bits under a mask. Status and enabled checks first
 * look at the peripheral clock, which must be on before anything is sent.
 */
#include "cm3/usart.h"

#include "access.h"

namespace {
sim::Usart& port(uint32_t) { return cm3host::access().usart1; }
// With its clock off the peripheral reads as zeros (no TXE, not enabled).
constexpr uint32_t kClockBit = 1u << 14;  // APB2ENR USART1EN
// Reads the MCU directly, so the check spends no bus time; with the clock off, usart_enabled and
// usart_get_status return without an access.
bool clocked() { return sim::mcu().clock_enables[1] & kClockBit; }
constexpr uint32_t kM = 1u << 12, kUe = 1u << 13, kParity = 3u << 9, kModes = 3u << 2;
constexpr uint32_t kRxneie = 1u << 5, kTcie = 1u << 6, kStop = 3u << 12;
constexpr uint32_t kHdsel = 1u << 3, kDmat = 1u << 7, kFlow = 3u << 8;
void cr1(uint32_t u, uint32_t mask, uint32_t value) {
    sim::Usart& s = port(u);
    // The value is masked too, so stray bits in an argument cannot reach other fields.
    s.set_cr1((s.cr1() & ~mask) | (value & mask));
}
void cr3(uint32_t u, uint32_t mask, uint32_t value) {
    sim::Usart& s = port(u);
    s.set_cr3((s.cr3() & ~mask) | (value & mask));
}
}  // namespace

void usart_set_baudrate(uint32_t u, uint32_t baud) {
    const uint32_t pclk = sim::mcu().apb2_hz;
    // Adding half the baud rate rounds to the nearest divisor: 8 MHz at 57600 gives 8028800 /
    // 57600 = 139, where plain division gives 138. The baud rate must not be 0, and a change of
    // the APB2 clock calls for setting it again.
    port(u).set_brr((pclk + baud / 2) / baud);
}
// Any count but 8 selects nine bits. The frame length includes the parity bit, so eight data bits
// with parity need 9 here.
void usart_set_databits(uint32_t u, uint32_t bits) { cr1(u, kM, bits == 8 ? 0 : kM); }
uint32_t usart_get_databits(uint32_t u) { return (port(u).cr1() & kM) ? 9 : 8; }
void usart_set_parity(uint32_t u, uint32_t parity) { cr1(u, kParity, parity); }
uint32_t usart_get_parity(uint32_t u) { return port(u).cr1() & kParity; }
void usart_set_stopbits(uint32_t u, uint32_t stopbits) {
    sim::Usart& s = port(u);
    s.set_cr2((s.cr2() & ~kStop) | (stopbits & kStop));
}
void usart_set_mode(uint32_t u, uint32_t mode) { cr1(u, kModes, mode); }
void usart_set_flow_control(uint32_t u, uint32_t flowcontrol) { cr3(u, kFlow, flowcontrol); }
void usart_enable(uint32_t u) { cr1(u, kUe, kUe); }
void usart_disable(uint32_t u) { cr1(u, kUe, 0); }
bool usart_enabled(uint32_t u) { return clocked() && port(u).enabled(); }
void usart_enable_halfduplex(uint32_t u) { cr3(u, kHdsel, kHdsel); }
void usart_disable_halfduplex(uint32_t u) { cr3(u, kHdsel, 0); }
bool usart_halfduplex_enabled(uint32_t u) { return port(u).cr3() & kHdsel; }
void usart_enable_tx_dma(uint32_t u) { cr3(u, kDmat, kDmat); }
void usart_disable_tx_dma(uint32_t u) { cr3(u, kDmat, 0); }
void usart_enable_rx_interrupt(uint32_t u) { cr1(u, kRxneie, kRxneie); }
void usart_disable_rx_interrupt(uint32_t u) { cr1(u, kRxneie, 0); }
void usart_enable_tx_complete_interrupt(uint32_t u) { cr1(u, kTcie, kTcie); }
void usart_disable_tx_complete_interrupt(uint32_t u) { cr1(u, kTcie, 0); }
bool usart_tx_complete_interrupt_enabled(uint32_t u) { return port(u).cr1() & kTcie; }
uint32_t usart_get_status(uint32_t u) { return clocked() ? port(u).sr() : 0; }
uint16_t usart_recv(uint32_t u) { return static_cast<uint16_t>(port(u).read_dr()); }
// The clock must be on: with it off the status reads 0, TXE never shows and the wait does not end.
// It returns once the character is handed over, not once it has left the line.
void usart_send_blocking(uint32_t u, uint16_t data) {
    // Each poll is an access, so the character in the shifter moves on.
    while (!(usart_get_status(u) & USART_SR_TXE)) {
    }
    port(u).write_dr(data);
}
