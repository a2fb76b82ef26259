// STM32F1 timers TIM1..TIM4, TIM6.
#include "cm3/timer.h"

#include "mmio.h"

using namespace cm3reg;

namespace {
// Register offsets shared by all the timers, added to the base address passed as tim. Time base
// and channels are set up separately, and the counter runs only after timer_enable_counter.
enum : uint32_t {
    CR1 = 0x00, CR2 = 0x04, DIER = 0x0C, SR = 0x10, EGR = 0x14, CCMR1 = 0x18, CCER = 0x20, CNT = 0x24,
    PSC = 0x28, ARR = 0x2C, CCR1 = 0x34, BDTR = 0x44,
};
constexpr uint32_t kCen = 1u << 0, kOpm = 1u << 3, kArpe = 1u << 7;
// Clock division, alignment and direction; timer_set_mode leaves the enable, one-shot and preload
// bits as they were.
constexpr uint32_t kModeMask = (3u << 8) | (3u << 5) | (1u << 4);
// Each channel owns a byte of CCMR1 (channels 1, 2) or CCMR2 (3, 4).
uint32_t ccmr(uint32_t tim, tim_oc_id oc) { return tim + CCMR1 + (oc >= TIM_OC3 ? 4u : 0u); }
// Channels count from 0, so odd ones use the upper byte: TIM_OC4 gets the second register and
// shift 8.
uint32_t ccmr_shift(tim_oc_id oc) { return (oc & 1u) * 8; }
}  // namespace

void timer_set_mode(uint32_t tim, uint32_t clock_div, uint32_t alignment, uint32_t direction) {
    modify(tim + CR1, kModeMask, clock_div | alignment | direction);
}
// The clock is divided by value + 1, so 71 turns 72 MHz into 1 MHz. The new value is used only
// from the next update event.
void timer_set_prescaler(uint32_t tim, uint32_t value) { r32(tim + PSC) = value; }
// An up-counting cycle lasts period + 1 ticks. With preload on, a new period waits for the next
// update event.
void timer_set_period(uint32_t tim, uint32_t period) { r32(tim + ARR) = period; }
void timer_enable_preload(uint32_t tim) { set_bits(tim + CR1, kArpe); }
void timer_disable_preload(uint32_t tim) { clear_bits(tim + CR1, kArpe); }
void timer_continuous_mode(uint32_t tim) { clear_bits(tim + CR1, kOpm); }
// The hardware clears the enable bit at the next update event, so each further shot needs
// timer_enable_counter again.
void timer_one_shot_mode(uint32_t tim) { set_bits(tim + CR1, kOpm); }
void timer_enable_counter(uint32_t tim) { set_bits(tim + CR1, kCen); }
void timer_disable_counter(uint32_t tim) { clear_bits(tim + CR1, kCen); }
uint32_t timer_get_counter(uint32_t tim) { return r32(tim + CNT); }
void timer_set_counter(uint32_t tim, uint32_t count) { r32(tim + CNT) = count; }
// A software update event loads the prescaler at once, but also restarts the counter and can raise
// the update flag.
void timer_generate_event(uint32_t tim, uint32_t event) { r32(tim + EGR) = event; }
void timer_enable_irq(uint32_t tim, uint32_t irq) { set_bits(tim + DIER, irq); }
void timer_disable_irq(uint32_t tim, uint32_t irq) { clear_bits(tim + DIER, irq); }
// With several bits in flag, one that is set is enough for true.
bool timer_get_flag(uint32_t tim, uint32_t flag) { return r32(tim + SR) & flag; }
// SR bits are cleared by writing 0; writing 1 leaves them alone.
void timer_clear_flag(uint32_t tim, uint32_t flag) { r32(tim + SR) = ~flag; }

void timer_set_oc_mode(uint32_t tim, tim_oc_id oc, tim_oc_mode mode) {
    // CCxS = 00 (output), OCxM = mode.
    modify(ccmr(tim, oc), 0x73u << ccmr_shift(oc), static_cast<uint32_t>(mode) << (ccmr_shift(oc) + 4));
}
// CCER gives each channel four bits, enable lowest and polarity next: TIM_OC3 uses bits 8 and 9.
void timer_enable_oc_output(uint32_t tim, tim_oc_id oc) { set_bits(tim + CCER, 1u << (4 * oc)); }
void timer_disable_oc_output(uint32_t tim, tim_oc_id oc) { clear_bits(tim + CCER, 1u << (4 * oc)); }
// With preload on, a new compare value takes effect at the update event, not in the middle of a
// cycle.
void timer_enable_oc_preload(uint32_t tim, tim_oc_id oc) { set_bits(ccmr(tim, oc), 1u << (ccmr_shift(oc) + 3)); }
void timer_disable_oc_preload(uint32_t tim, tim_oc_id oc) { clear_bits(ccmr(tim, oc), 1u << (ccmr_shift(oc) + 3)); }
void timer_enable_oc_clear(uint32_t tim, tim_oc_id oc) { set_bits(ccmr(tim, oc), 1u << (ccmr_shift(oc) + 7)); }
void timer_disable_oc_clear(uint32_t tim, tim_oc_id oc) { clear_bits(ccmr(tim, oc), 1u << (ccmr_shift(oc) + 7)); }
void timer_set_oc_slow_mode(uint32_t tim, tim_oc_id oc) { clear_bits(ccmr(tim, oc), 1u << (ccmr_shift(oc) + 2)); }
void timer_set_oc_polarity_high(uint32_t tim, tim_oc_id oc) { clear_bits(tim + CCER, 2u << (4 * oc)); }
void timer_set_oc_polarity_low(uint32_t tim, tim_oc_id oc) { set_bits(tim + CCER, 2u << (4 * oc)); }
// The compare registers are consecutive words, so TIM_OC4 is at 0x34 + 12 = 0x40.
void timer_set_oc_value(uint32_t tim, tim_oc_id oc, uint32_t value) { r32(tim + CCR1 + 4u * oc) = value; }
uint32_t timer_get_oc_value(uint32_t tim, tim_oc_id oc) { return r32(tim + CCR1 + 4u * oc); }
// TIM1 drives no output until this bit is set, even with its channels enabled.
void timer_enable_break_main_output(uint32_t tim) { set_bits(tim + BDTR, 1u << 15); }
void timer_disable_break_main_output(uint32_t tim) { clear_bits(tim + BDTR, 1u << 15); }
void timer_set_dma_on_update_event(uint32_t tim) { set_bits(tim + CR2, 1u << 3); }
void timer_set_dma_on_compare_event(uint32_t tim) { clear_bits(tim + CR2, 1u << 3); }
