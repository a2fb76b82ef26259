// Clock, scheduler and watchdogs. The tick serves the slots by equality with
// the counter; the protocol timer reschedules relative to its last compare
// time so a packet period never drifts with the callback's own run time.
#include "target/drivers/mcu/stm32/clock.h"

#include "cm3/cortex.h"
#include "cm3/iwdg.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/systick.h"
#include "cm3/timer.h"
#include "cm3/vectors.h"
#include "mixer.h"
#include "music.h"
#include "target/drivers/input/analog.h"

volatile u32 msecs;
volatile u32 wdg_time;
volatile u8 msec_callbacks;
volatile u32 msec_cbtime[NUM_MSEC_CALLBACKS];
volatile mixsync_t mixer_sync;
volatile u8 priority_ready;
u16 (*volatile timer_callback)(void);

namespace {
constexpr u32 kSoftWatchdogMs = 2000;
constexpr u32 kHardWatchdogMs = 3000;
// The sound slot's 0 is not used: SOUND_Callback returns its next interval.
constexpr u8 kPeriod[NUM_MSEC_CALLBACKS] = {5, 100, 0};

void setup_tim4(void) {
    rcc_periph_clock_enable(RCC_TIM4);
    rcc_periph_reset_pulse(RST_TIM4);
    timer_disable_counter(TIM4);
    timer_set_mode(TIM4, TIM_CR1_CKD_CK_INT, TIM_CR1_CMS_EDGE, TIM_CR1_DIR_UP);
    // Dividing 72 MHz by 71 + 1 makes one count a microsecond; the 16-bit counter wraps every
    // 65536 counts.
    timer_set_prescaler(TIM4, 71);
    timer_set_period(TIM4, 0xffff);
    timer_disable_preload(TIM4);
    timer_continuous_mode(TIM4);
    constexpr tim_oc_id kChannels[] = {TIM_OC1, TIM_OC2, TIM_OC3, TIM_OC4};
    for (tim_oc_id oc : kChannels) timer_disable_oc_output(TIM4, oc);
    timer_disable_oc_clear(TIM4, TIM_OC1);
    timer_disable_oc_preload(TIM4, TIM_OC1);
    timer_set_oc_slow_mode(TIM4, TIM_OC1);
    timer_set_oc_mode(TIM4, TIM_OC1, TIM_OCM_FROZEN);
    // Load the prescaler now rather than at the first overflow.
    timer_generate_event(TIM4, TIM_EGR_UG);
    timer_clear_flag(TIM4, TIM_SR_UIF);
    nvic_set_priority(NVIC_TIM4_IRQ, 0x10);
    nvic_enable_irq(NVIC_TIM4_IRQ);
    timer_enable_counter(TIM4);
}
}  // namespace

void CLOCK_Init(void) {
    systick_set_clocksource(STK_CSR_CLKSOURCE_AHB_DIV8);
    systick_set_reload(9000);
    nvic_set_priority(NVIC_SYSTICK_IRQ, 0x0);
    msecs = 0;
    msec_callbacks = 0;
    timer_callback = nullptr;
    systick_interrupt_enable();
    systick_counter_enable();

    nvic_set_priority(NVIC_EXTI2_IRQ, 1);
    setup_tim4();
    // A higher number is less urgent: TIM4 at 0x10 and the tick at 0 can interrupt a mixer pass.
    nvic_set_priority(NVIC_EXTI1_IRQ, 0x40);
    nvic_enable_irq(NVIC_EXTI1_IRQ);

    while (msecs < 100) _usleep(10);
}

u32 CLOCK_getms(void) { return msecs; }

// msec must be at least 1, since the tick counts first and then compares for equality: set at 1000
// with 5, the slot fires at 1005.
void CLOCK_SetMsecCallback(int cb, u32 msec) {
    msec_cbtime[cb] = msecs + msec;
    // The tick also rewrites this mask when a sound ends; an interrupt between the read and the
    // write would lose one change.
    cm3::IrqMask guard;
    msec_callbacks = msec_callbacks | (1u << cb);
}

void CLOCK_ClearMsecCallback(int cb) {
    cm3::IrqMask guard;
    msec_callbacks = msec_callbacks & ~(1u << cb);
}

void CLOCK_StartTimer(unsigned us, u16 (*cb)(void)) {
    if (!cb) return;
    timer_callback = cb;
    // The compare value wraps with the counter: 65000 + 1000 gives 464.
    timer_set_oc_value(TIM4, TIM_OC1, (timer_get_counter(TIM4) + us) & 0xffff);
    // A match left from earlier would otherwise fire the interrupt at once.
    timer_clear_flag(TIM4, TIM_SR_CC1IF);
    timer_enable_irq(TIM4, TIM_DIER_CC1IE);
}

void CLOCK_StopTimer(void) {
    timer_disable_irq(TIM4, TIM_DIER_CC1IE);
    timer_callback = nullptr;
}

void CLOCK_RunMixer(void) {
    // Set before the interrupt is raised, because isr_exti1 turns only MIX_NOT_DONE into MIX_DONE;
    // the other way round, a finished pass could go unreported.
    mixer_sync = MIX_NOT_DONE;
    nvic_set_pending_irq(NVIC_EXTI1_IRQ);
}

void CLOCK_StartMixer(void) { mixer_sync = MIX_TIMER; }

// A pass requested while held stays pending and runs at the release.
void CLOCK_HoldMixer(u8 hold) {
    if (hold) nvic_disable_irq(NVIC_EXTI1_IRQ);
    else nvic_enable_irq(NVIC_EXTI1_IRQ);
}

void CLOCK_StartWatchdog(void) {
    iwdg_set_period_ms(kHardWatchdogMs);
    iwdg_start();
    wdg_time = msecs;
    // The tick may have requested the trap before the watchdog started, so the stale request is
    // dropped once wdg_time is fresh.
    nvic_clear_pending_irq(NVIC_EXTI2_IRQ);
    nvic_enable_irq(NVIC_EXTI2_IRQ);
}

void CLOCK_ResetWatchdog(void) {
    iwdg_reset();
    wdg_time = msecs;
}

// 24 passes of the count-down loop make a microsecond at 72 MHz.
void _usleep(u32 x) { cm_delay_loop(24 * x); }

extern "C" void isr_systick(void) {
    msecs = msecs + 1;
    const u32 now = msecs;
    // Unsigned subtraction stays right when msecs wraps. With wdg_time at 1000, tick 3000 passes
    // and 3001 requests the trap.
    if (now - wdg_time > kSoftWatchdogMs) {
        nvic_set_pending_irq(NVIC_EXTI2_IRQ);
        return;
    }
    const u8 active = msec_callbacks;
    for (int cb = MEDIUM_PRIORITY; cb <= LOW_PRIORITY; ++cb) {
        if (!(active & (1u << cb)) || msec_cbtime[cb] != now) continue;
        // This slot starts a mixer pass only in MIX_TIMER mode; after CLOCK_RunMixer it starts
        // none until CLOCK_StartMixer.
        if (cb == MEDIUM_PRIORITY && mixer_sync == MIX_TIMER) nvic_set_pending_irq(NVIC_EXTI1_IRQ);
        priority_ready = priority_ready | (1u << cb);
        msec_cbtime[cb] = now + kPeriod[cb];
    }
    if ((active & (1u << TIMER_SOUND)) && msec_cbtime[TIMER_SOUND] == now) {
        const u16 next = SOUND_Callback();
        if (next == 0) msec_callbacks = msec_callbacks & ~(1u << TIMER_SOUND);
        else msec_cbtime[TIMER_SOUND] = now + next;
    }
}

extern "C" void isr_tim4(void) {
    u16 (*cb)(void) = timer_callback;
    if (!cb) {
        CLOCK_StopTimer();
        return;
    }
    const u16 next = cb();
    timer_clear_flag(TIM4, TIM_SR_CC1IF);
    // Zero stops the timer, even if the callback restarted it. Otherwise the callback must finish
    // before the next compare time, or the match is missed until the counter wraps.
    if (next == 0) CLOCK_StopTimer();
    else timer_set_oc_value(TIM4, TIM_OC1, (timer_get_oc_value(TIM4, TIM_OC1) + next) & 0xffff);
}

extern "C" void isr_exti1(void) {
    ADC_Filter();
    MIXER_CalcChannels();
    // Passes started by the tick leave MIX_TIMER unchanged.
    if (mixer_sync == MIX_NOT_DONE) mixer_sync = MIX_DONE;
}
