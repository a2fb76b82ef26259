// USART1 on the module port.
#pragma once
#include "common.h"

void UART_Initialize(void);
void UART_Stop(void);
int UART_IsEnabled(void);
void UART_SendByte(u8 x);
