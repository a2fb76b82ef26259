// External interrupt/event controller.
#pragma once
#include "cm3/common.h"

// Masks and calls that route external interrupt lines to port pins, choose their edges, unmask
// them and acknowledge them. Each line is one bit, so several can be or-ed into a single call, and
// exti_get_flag_status answers in the same bit positions.
enum : uint32_t {
    EXTI0 = 1u << 0, EXTI1 = 1u << 1, EXTI2 = 1u << 2, EXTI3 = 1u << 3, EXTI4 = 1u << 4,
    EXTI5 = 1u << 5, EXTI6 = 1u << 6, EXTI7 = 1u << 7, EXTI8 = 1u << 8, EXTI9 = 1u << 9,
    EXTI10 = 1u << 10, EXTI11 = 1u << 11, EXTI12 = 1u << 12, EXTI13 = 1u << 13,
    EXTI14 = 1u << 14, EXTI15 = 1u << 15,
};
enum exti_trigger_type : uint8_t { EXTI_TRIGGER_RISING, EXTI_TRIGGER_FALLING, EXTI_TRIGGER_BOTH };

void exti_select_source(uint32_t lines, uint32_t gpioport);
void exti_set_trigger(uint32_t lines, exti_trigger_type trig);
void exti_enable_request(uint32_t lines);
void exti_disable_request(uint32_t lines);
void exti_reset_request(uint32_t lines);
uint32_t exti_get_flag_status(uint32_t lines);
// Software interrupt event register: raises the line's interrupt from code.
void exti_set_software_trigger(uint32_t lines);
