// General-purpose and advanced timers (TIM1..TIM4, TIM6).
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

// Interface to the timers: time base, compare outputs, and interrupt or DMA requests, with the
// base address choosing the timer. Prescaler and period fix the counting rate and cycle, and the
// compare channels derive their output from the same counter, so changing the time base affects
// all channels of that timer.
enum : uint32_t {
    TIM1 = PERIPH_TIM1, TIM2 = PERIPH_TIM2, TIM3 = PERIPH_TIM3, TIM4 = PERIPH_TIM4,
    TIM6 = PERIPH_TIM6,
};
enum tim_oc_id : uint8_t { TIM_OC1 = 0, TIM_OC2 = 1, TIM_OC3 = 2, TIM_OC4 = 3 };
// Values of the three-bit output compare mode field. Counting up, PWM1 holds the output active
// while the counter is below the compare value, and PWM2 is its inverse.
enum tim_oc_mode : uint8_t {
    TIM_OCM_FROZEN = 0, TIM_OCM_ACTIVE = 1, TIM_OCM_INACTIVE = 2, TIM_OCM_TOGGLE = 3,
    TIM_OCM_FORCE_LOW = 4, TIM_OCM_FORCE_HIGH = 5, TIM_OCM_PWM1 = 6, TIM_OCM_PWM2 = 7,
};
// CR1 fields for timer_set_mode.
enum : uint32_t {
    TIM_CR1_CKD_CK_INT = 0u << 8,
    TIM_CR1_CMS_EDGE = 0u << 5,
    TIM_CR1_DIR_UP = 0u << 4, TIM_CR1_DIR_DOWN = 1u << 4,
};
// DIER bits (interrupt and DMA enables) and the matching SR flags.
enum : uint32_t {
    // Each interrupt enable shares its bit number with its flag, and the DMA enable lies eight
    // bits higher: CC2IE and CC2IF are bit 2, CC2DE is bit 10.
    TIM_DIER_UIE = 1u << 0, TIM_DIER_CC1IE = 1u << 1, TIM_DIER_CC2IE = 1u << 2,
    TIM_DIER_CC3IE = 1u << 3, TIM_DIER_CC4IE = 1u << 4,
    TIM_DIER_UDE = 1u << 8, TIM_DIER_CC1DE = 1u << 9, TIM_DIER_CC2DE = 1u << 10,
    TIM_DIER_CC3DE = 1u << 11, TIM_DIER_CC4DE = 1u << 12,
    TIM_SR_UIF = 1u << 0, TIM_SR_CC1IF = 1u << 1, TIM_SR_CC2IF = 1u << 2,
    TIM_SR_CC3IF = 1u << 3, TIM_SR_CC4IF = 1u << 4,
    TIM_EGR_UG = 1u << 0,
};

void timer_set_mode(uint32_t tim, uint32_t clock_div, uint32_t alignment, uint32_t direction);
// The hardware divides by the register value plus one: 71 turns a 72 MHz timer clock into 1 MHz
// ticks. A new value takes effect at the next update event.
void timer_set_prescaler(uint32_t tim, uint32_t value);
// An up-counter includes the auto-reload value itself, so a register value of 999 makes a cycle of
// 1000 ticks.
void timer_set_period(uint32_t tim, uint32_t period);
// With preload on, a new period waits for the next update event. With it off it applies at once,
// and an up-counter already past the new value runs on to 0xFFFF before wrapping.
void timer_enable_preload(uint32_t tim);
void timer_disable_preload(uint32_t tim);
void timer_continuous_mode(uint32_t tim);
void timer_one_shot_mode(uint32_t tim);
void timer_enable_counter(uint32_t tim);
void timer_disable_counter(uint32_t tim);
uint32_t timer_get_counter(uint32_t tim);
void timer_set_counter(uint32_t tim, uint32_t count);
void timer_generate_event(uint32_t tim, uint32_t event);
void timer_enable_irq(uint32_t tim, uint32_t irq);
void timer_disable_irq(uint32_t tim, uint32_t irq);
bool timer_get_flag(uint32_t tim, uint32_t flag);
void timer_clear_flag(uint32_t tim, uint32_t flag);
void timer_set_oc_mode(uint32_t tim, tim_oc_id oc, tim_oc_mode mode);
void timer_enable_oc_output(uint32_t tim, tim_oc_id oc);
void timer_disable_oc_output(uint32_t tim, tim_oc_id oc);
// Preload holds a new compare value back until the update event, so a PWM pulse in progress is not
// cut or doubled.
void timer_enable_oc_preload(uint32_t tim, tim_oc_id oc);
void timer_disable_oc_preload(uint32_t tim, tim_oc_id oc);
void timer_enable_oc_clear(uint32_t tim, tim_oc_id oc);
void timer_disable_oc_clear(uint32_t tim, tim_oc_id oc);
void timer_set_oc_slow_mode(uint32_t tim, tim_oc_id oc);
void timer_set_oc_polarity_high(uint32_t tim, tim_oc_id oc);
void timer_set_oc_polarity_low(uint32_t tim, tim_oc_id oc);
void timer_set_oc_value(uint32_t tim, tim_oc_id oc, uint32_t value);
uint32_t timer_get_oc_value(uint32_t tim, tim_oc_id oc);
// The auto-reload register as a DMA peripheral address.
inline uint32_t timer_arr_address(uint32_t tim) { return tim + 0x2C; }
// Where the capture/compare DMA requests come from (CR2 CCDS).
void timer_set_dma_on_update_event(uint32_t tim);
void timer_set_dma_on_compare_event(uint32_t tim);
// Advanced timers (TIM1) only drive their outputs with the main output enabled.
void timer_enable_break_main_output(uint32_t tim);
void timer_disable_break_main_output(uint32_t tim);
