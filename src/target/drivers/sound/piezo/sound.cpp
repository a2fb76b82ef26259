// The piezo buzzer on PA1, TIM2 channel 2 in PWM mode, paced by the tick's
// sound slot. The timer counts at 14.4 MHz (72 MHz / 5), so the period is
// 14400000 / frequency; the compare value follows a cubic loudness curve.
#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/timer.h"
#include "config/tx.h"
#include "music.h"
#include "target/drivers/haptic/vibratingmotor.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr u32 kTimerHz = 14400000;
constexpr u32 kPrescaler = 4;  // divide by 5
constexpr unsigned kSilentFrequency = 220;
constexpr unsigned kMaxVolume = 100;

u16 (*volatile Callback)(void);

u32 period_for(unsigned frequency) {
    const u32 period = kTimerHz / frequency;
    return period > 0xffff ? 0xffff : period;
}

// Each factor truncates on its own, as the level table was tuned that way.
u32 loudness(u32 period, unsigned volume) {
    u32 v = period / 2;
    for (int i = 0; i < 3; ++i) v = v * volume / 100;
    return v;
}
}  // namespace

void SOUND_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_TIM2);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO1);
    timer_set_mode(TIM2, TIM_CR1_CKD_CK_INT, TIM_CR1_CMS_EDGE, TIM_CR1_DIR_UP);
    timer_set_prescaler(TIM2, kPrescaler);
    timer_set_period(TIM2, 0xffff);
    timer_set_oc_mode(TIM2, TIM_OC2, TIM_OCM_PWM1);
    timer_enable_oc_preload(TIM2, TIM_OC2);
    timer_enable_preload(TIM2);
    timer_set_oc_polarity_low(TIM2, TIM_OC2);
    timer_set_oc_value(TIM2, TIM_OC2, 0x8000);
    timer_disable_oc_output(TIM2, TIM_OC2);
    // Load the prescaler now rather than at the first overflow.
    timer_generate_event(TIM2, TIM_EGR_UG);
    VIBRATINGMOTOR_Init();
}

void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    if (volume > kMaxVolume) volume = kMaxVolume;
    const u32 period = period_for(frequency ? frequency : kSilentFrequency);
    timer_set_period(TIM2, period);
    timer_set_oc_value(TIM2, TIM_OC2, loudness(period, volume));
    if (frequency == 0 || volume == 0) timer_disable_oc_output(TIM2, TIM_OC2);
    else timer_enable_oc_output(TIM2, TIM_OC2);
}

void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void)) {
    Callback = next_note_cb;
    CLOCK_SetMsecCallback(TIMER_SOUND, msec);
    // The first tone starts at its own pitch, not at the end of the last period.
    timer_generate_event(TIM2, TIM_EGR_UG);
    timer_enable_counter(TIM2);
}

void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void), u8 vibrate) {
    SOUND_StartWithoutVibrating(msec, next_note_cb);
    if (vibrate) VIBRATINGMOTOR_Start();
}

void SOUND_Stop(void) {
    CLOCK_ClearMsecCallback(TIMER_SOUND);
    timer_disable_counter(TIM2);
    timer_disable_oc_output(TIM2, TIM_OC2);
    VIBRATINGMOTOR_Stop();
}

u16 SOUND_Callback(void) {
    u16 (*cb)(void) = Callback;
    const u16 next = cb ? cb() : 0;
    if (next == 0) SOUND_Stop();
    return next;
}
