// The model timers' run-time state, reset and names. A timer's value is in
// milliseconds; countdowns run down from their start and go negative.
#include "timer.h"

#include "config/model.h"
#include "misc/printf.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
u8 timer_state[NUM_TIMERS];
s32 timer_val[NUM_TIMERS];
s32 last_time[NUM_TIMERS];

constexpr const char* kTypeNames[TIMER_LAST] = {"stopwatch", "stop-prop", "countdown",
                                                "cntdn-prop", "permanent"};

bool is_proportional(TimerType t) { return t == TIMER_STOPWATCH_PROP || t == TIMER_COUNTDOWN_PROP; }
}  // namespace

void TIMER_Reset(unsigned timer) {
    if (timer >= NUM_TIMERS) return;
    const struct Timer& t = Model.timer[timer];
    timer_state[timer] = is_proportional(t.type);
    if (timer_state[timer]) last_time[timer] = static_cast<s32>(CLOCK_getms());
    switch (t.type) {
    case TIMER_COUNTDOWN:
    case TIMER_COUNTDOWN_PROP: timer_val[timer] = t.timer * 1000; break;
    case TIMER_PERMANENT: timer_val[timer] = static_cast<s32>(t.val); break;
    default: timer_val[timer] = 0; break;
    }
}

void TIMER_Init(void) {
    for (unsigned i = 0; i < NUM_TIMERS; ++i) TIMER_Reset(i);
}

s32 TIMER_GetValue(unsigned timer) { return timer < NUM_TIMERS ? timer_val[timer] : 0; }

const char* TIMER_Name(char* str, unsigned timer) {
    tfp_sprintf(str, "%s%d", "Timer", timer + 1);
    return str;
}

const char* TIMER_TypeName(unsigned type) { return type < TIMER_LAST ? kTypeNames[type] : ""; }

// The timers' run loop comes with the timer engine; until then they stand still.
void TIMER_Update(void) {}
