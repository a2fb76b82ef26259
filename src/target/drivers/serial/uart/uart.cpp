// Module-port USART set-up, shared by the firmware's own output and the
// serial protocols.
#include "target/drivers/serial/uart.h"

#include "cm3/dma.h"
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/usart.h"

// Set by UART_Send and cleared in isr_usart1; while it is set, that handler withholds received
// bytes from rx_callback.
volatile u8 busy;
usart_callback_t* volatile rx_callback;
usart_callback_t* volatile tx_callback;

namespace {
constexpr u32 kDefaultRate = 115200;
constexpr u32 kMaxRate = 4500000;  // APB2 / 16
}  // namespace

// The clocks come on first, since register writes to an unclocked peripheral are lost. The port
// ends up at 115200 8N1, full duplex.
void UART_Initialize(void) {
    rcc_periph_clock_enable(RCC_USART1);
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_DMA1);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO10);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO9);
    UART_SetDataRate(0);
    UART_SetFormat(8, UART_PARITY_NONE, UART_STOPBITS_1);
    usart_disable_halfduplex(USART1);
    usart_set_flow_control(USART1, USART_FLOWCONTROL_NONE);
    usart_set_mode(USART1, USART_MODE_TX_RX);
    usart_enable(USART1);
    nvic_set_priority(NVIC_USART1_IRQ, 4);
    nvic_enable_irq(NVIC_USART1_IRQ);
    nvic_set_priority(NVIC_DMA1_CHANNEL4_IRQ, 3);
    nvic_enable_irq(NVIC_DMA1_CHANNEL4_IRQ);
}

// The callback and interrupts go before the clock, because the USART takes no register writes once
// it is off. UART_Initialize must run again before the port is used.
void UART_Stop(void) {
    UART_StopReceive();
    nvic_disable_irq(NVIC_USART1_IRQ);
    nvic_disable_irq(NVIC_DMA1_CHANNEL4_IRQ);
    usart_set_mode(USART1, 0);
    usart_disable(USART1);
    rcc_periph_clock_disable(RCC_USART1);
    // The pin is free for the pulse output and the trainer input.
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO9);
}

int UART_IsEnabled(void) { return usart_enabled(USART1) ? 1 : 0; }

// Zero selects 115200; a request for 5000000 is cut to 4500000.
void UART_SetDataRate(u32 bps) {
    if (bps == 0) bps = kDefaultRate;
    if (bps > kMaxRate) bps = kMaxRate;
    usart_set_baudrate(USART1, bps);
}

// An unsupported pair, such as 7 bits without parity, leaves the previous word length and parity
// in place, yet the stop bits are still applied.
void UART_SetFormat(int bits, uart_parity parity, uart_stopbits stopbits) {
    // The word length counts the parity bit.
    if (bits == 8 && parity == UART_PARITY_NONE) {
        usart_set_databits(USART1, 8);
        usart_set_parity(USART1, USART_PARITY_NONE);
    } else if ((bits == 8 || bits == 7) && parity != UART_PARITY_NONE) {
        // 7 data bits with parity make an 8-bit word, 8 with parity a 9-bit word.
        usart_set_databits(USART1, static_cast<u32>(bits) + 1);
        usart_set_parity(USART1, parity == UART_PARITY_EVEN ? USART_PARITY_EVEN : USART_PARITY_ODD);
    }
    switch (stopbits) {
    case UART_STOPBITS_1: usart_set_stopbits(USART1, USART_STOPBITS_1); break;
    case UART_STOPBITS_1_5: usart_set_stopbits(USART1, USART_STOPBITS_1_5); break;
    case UART_STOPBITS_2: usart_set_stopbits(USART1, USART_STOPBITS_2); break;
    default: break;
    }
}

void UART_StartReceive(usart_callback_t* isr_callback) {
    // Stored before the interrupt is enabled, so the first byte already finds its handler.
    rx_callback = isr_callback;
    if (isr_callback) usart_enable_rx_interrupt(USART1);
    else usart_disable_rx_interrupt(USART1);
}

void UART_StopReceive(void) { UART_StartReceive(nullptr); }

void UART_SendByte(u8 x) { usart_send_blocking(USART1, x); }
