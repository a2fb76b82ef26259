/*
 * Drives the simulated timers, each found by its base address. tim() spends the bus access and
 * returns the model, which the calls then change through a setter or a read-modify-write. The
 * lookup comes once, ahead of both the read and the write, so no further access falls between
 * them.
 */
#include "cm3/timer.h"

#include "access.h"

namespace {
sim::Timer& tim(uint32_t base) { return cm3host::access().timer(base); }
constexpr uint32_t kCen = 1u << 0, kOpm = 1u << 3, kArpe = 1u << 7;
// The CR1 fields timer_set_mode replaces: clock division, alignment and direction. CEN, OPM and
// ARPE lie outside the mask, so a mode change keeps the run state, one-shot and preload settings.
constexpr uint32_t kModeMask = (3u << 8) | (3u << 5) | (1u << 4);
}  // namespace

void timer_set_mode(uint32_t t, uint32_t clock_div, uint32_t alignment, uint32_t direction) {
    sim::Timer& x = tim(t);
    x.set_cr1((x.cr1() & ~kModeMask) | clock_div | alignment | direction);
}
void timer_set_prescaler(uint32_t t, uint32_t value) { tim(t).set_psc(value); }
void timer_set_period(uint32_t t, uint32_t period) { tim(t).set_arr(period); }
// On the part, a new period then waits for the next update event instead of applying at once.
void timer_enable_preload(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() | kArpe); }
void timer_disable_preload(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() & ~kArpe); }
void timer_continuous_mode(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() & ~kOpm); }
void timer_one_shot_mode(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() | kOpm); }
void timer_enable_counter(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() | kCen); }
void timer_disable_counter(uint32_t t) { sim::Timer& x = tim(t); x.set_cr1(x.cr1() & ~kCen); }
uint32_t timer_get_counter(uint32_t t) { return tim(t).counter(); }
void timer_set_counter(uint32_t t, uint32_t count) { tim(t).set_counter(count); }
void timer_generate_event(uint32_t t, uint32_t event) {
    // Only the update event is acted on. Without TIM_EGR_UG the call does nothing and spends no
    // bus access.
    if (event & TIM_EGR_UG) tim(t).generate_update();
}
void timer_enable_irq(uint32_t t, uint32_t irq) { sim::Timer& x = tim(t); x.set_dier(x.dier() | irq); }
void timer_disable_irq(uint32_t t, uint32_t irq) { sim::Timer& x = tim(t); x.set_dier(x.dier() & ~irq); }
bool timer_get_flag(uint32_t t, uint32_t flag) { return tim(t).sr() & flag; }
// Takes ones for the flags to clear, unlike the hardware register, where zeros clear.
void timer_clear_flag(uint32_t t, uint32_t flag) { tim(t).clear_sr(flag); }
void timer_set_oc_mode(uint32_t t, tim_oc_id oc, tim_oc_mode mode) { tim(t).set_oc_mode(oc, mode); }
void timer_enable_oc_output(uint32_t t, tim_oc_id oc) { tim(t).set_oc_enable(oc, true); }
void timer_disable_oc_output(uint32_t t, tim_oc_id oc) { tim(t).set_oc_enable(oc, false); }
void timer_enable_oc_preload(uint32_t t, tim_oc_id oc) { tim(t).set_oc_preload(oc, true); }
void timer_disable_oc_preload(uint32_t t, tim_oc_id oc) { tim(t).set_oc_preload(oc, false); }
// Clear-on-ETRF and fast mode change nothing the models can observe.
void timer_enable_oc_clear(uint32_t t, tim_oc_id) { tim(t); }
// The lookup is made just for the bus access it spends.
void timer_disable_oc_clear(uint32_t t, tim_oc_id) { tim(t); }
void timer_set_oc_slow_mode(uint32_t t, tim_oc_id) { tim(t); }
// The model holds polarity as an active-low setting, so high is false.
void timer_set_oc_polarity_high(uint32_t t, tim_oc_id oc) { tim(t).set_oc_polarity_low(oc, false); }
void timer_set_oc_polarity_low(uint32_t t, tim_oc_id oc) { tim(t).set_oc_polarity_low(oc, true); }
void timer_set_oc_value(uint32_t t, tim_oc_id oc, uint32_t value) { tim(t).set_ccr(oc, value); }
uint32_t timer_get_oc_value(uint32_t t, tim_oc_id oc) { return tim(t).ccr(oc); }
// On an advanced timer such as TIM1, outputs stay off until this main switch is on, whatever each
// channel's own enable says.
void timer_enable_break_main_output(uint32_t t) { tim(t).set_moe(true); }
void timer_disable_break_main_output(uint32_t t) { tim(t).set_moe(false); }
// Bit 3 is CCDS: while it is set, the channels' DMA requests come with the update event, otherwise
// with their own compare match.
void timer_set_dma_on_update_event(uint32_t t) { sim::Timer& x = tim(t); x.set_cr2(x.cr2() | (1u << 3)); }
void timer_set_dma_on_compare_event(uint32_t t) { sim::Timer& x = tim(t); x.set_cr2(x.cr2() & ~(1u << 3)); }
