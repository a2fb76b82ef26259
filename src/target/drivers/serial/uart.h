// USART1 on the module port (PA9 transmit, PA10 receive) and the receive-only
// soft serial decoder on PA10.
#pragma once
#include "common.h"

enum uart_parity : u8 { UART_PARITY_EVEN = 0, UART_PARITY_ODD = 1, UART_PARITY_NONE = 2 };
enum uart_stopbits : u8 { UART_STOPBITS_1 = 0, UART_STOPBITS_1_5 = 1, UART_STOPBITS_2 = 2 };
enum uart_duplex : u8 { UART_DUPLEX_FULL = 0, UART_DUPLEX_HALF = 1 };

typedef void usart_callback_t(u8 data, u8 status);
typedef void sser_callback_t(u8 data);

// Set from the start of a DMA frame until its last stop bit has left.
extern volatile u8 busy;
extern usart_callback_t* volatile rx_callback;
extern usart_callback_t* volatile tx_callback;
extern sser_callback_t* volatile soft_rx_callback;

void UART_Initialize(void);
void UART_Stop(void);
int UART_IsEnabled(void);
void UART_SetDataRate(u32 bps);
void UART_SetFormat(int bits, uart_parity parity, uart_stopbits stopbits);
void UART_StartReceive(usart_callback_t* isr_callback);
void UART_StopReceive(void);
void UART_SendByte(u8 x);
// The frame sender: built into the serial protocol images.
void UART_SetDuplex(uart_duplex duplex);
u8 UART_Send(u8* data, u16 len);
