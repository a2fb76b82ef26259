// SysTick: the core's 24-bit down-counter.
#pragma once
#include "cm3/common.h"

// Clock source, reload value and on/off control of the core tick; a hardware reload of N makes a
// period of N + 1 clocks.
enum : uint8_t { STK_CSR_CLKSOURCE_AHB_DIV8 = 0, STK_CSR_CLKSOURCE_AHB = 1 };

void systick_set_clocksource(uint8_t source);
void systick_set_reload(uint32_t value);
uint32_t systick_get_value(void);
void systick_interrupt_enable(void);
void systick_interrupt_disable(void);
void systick_counter_enable(void);
void systick_counter_disable(void);
