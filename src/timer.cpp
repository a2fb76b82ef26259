// The model timers' run-time state, reset and names. A timer's value is in
// milliseconds; countdowns run down from their start and go negative.
#include "timer.h"

#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "misc/printf.h"
#include "music.h"
#include "protocol/protocol.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
u8 timer_state[NUM_TIMERS];
s32 timer_val[NUM_TIMERS];
s32 last_time[NUM_TIMERS];

constexpr const char* kTypeNames[TIMER_LAST] = {"stopwatch", "stop-prop", "countdown",
                                                "cntdn-prop", "permanent"};

constexpr s32 kPermanentWrap = 359999900;  // 100 hours less 100 ms
// Sources count as on from here up; at 100 per percent that is just above -90.
constexpr s32 kOnFrom = -8999;
constexpr s32 kActivity = 1000;
constexpr u32 kAlarmRepeatMs = 10000;

// The inactivity alarm's deadline (0: not set yet) and the last throttle magnitude.
u32 power_deadline;
s32 power_throttle;

bool is_proportional(TimerType t) { return t == TIMER_STOPWATCH_PROP || t == TIMER_COUNTDOWN_PROP; }
bool is_countdown(TimerType t) { return t == TIMER_COUNTDOWN || t == TIMER_COUNTDOWN_PROP; }

// Output and virtual channels through their limits; inputs and the trainer
// channels from the last mixer pass.
s32 source_value(u8 src) {
    const s32 v = MIXER_GetSourceVal(src & SRC_INDEX_MASK, APPLY_SAFETY);
    return (src & SRC_INVERT) ? -v : v;
}

s32 magnitude(s32 v) { return v < 0 ? -v : v; }

// The largest multiple of `interval` not above b is crossed when the step
// takes the value from b to b - delta past it.
bool crosses_prealert(s32 b, s32 delta) {
    const CountDownTimerSettings& c = Transmitter.countdown_timer_settings;
    if (!c.prealert_time || !c.prealert_interval) return false;
    const s32 interval = c.prealert_interval;
    // The last interval before zero gets no warning, as zero has its own alarm. The 999 lets the
    // warning at prealert_time itself sound: with 30000 and an interval of 10000, a step from
    // 30050 to 29950 crosses 30000.
    if (b <= interval || b > static_cast<s32>(c.prealert_time) + 999) return false;
    const s32 w = b / interval * interval;
    // A step that lands on 20000 sounds; the next one, starting there, does not, since w equals b.
    return w < b && b - delta <= w;
}

bool crosses_reminder(s32 b, s32 delta) {
    const s32 interval = Transmitter.countdown_timer_settings.timeup_interval;
    if (b >= 0 || !interval) return false;
    // Division truncates toward zero, so interval is taken off first to get the next multiple
    // below: with 10000, -50 gives -10050 / 10000 = -1, hence -10000, and -10000 itself gives
    // -20000.
    const s32 w = (b - interval) / interval * interval;
    return w < b && b - delta <= w;
}

void countdown_step(unsigned i, s32 delta) {
    const s32 b = timer_val[i];
    if (crosses_prealert(b, delta)) MUSIC_Play(MUSIC_TIMER_WARNING);
    if (crosses_reminder(b, delta)) MUSIC_Play(static_cast<Music>(MUSIC_ALARM1 + i));
    // Zero sounds on the step that leaves it downward: 100 to 0 is silent, 0 to -100 sounds, once.
    if (b >= 0 && b < delta) MUSIC_Play(static_cast<Music>(MUSIC_ALARM1 + i));
    timer_val[i] = b - delta;
}

void advance(unsigned i, s32 delta) {
    struct Timer& t = Model.timer[i];
    if (is_countdown(t.type)) return countdown_step(i, delta);
    timer_val[i] += delta;
    if (t.type != TIMER_PERMANENT) return;
    if (timer_val[i] >= kPermanentWrap) timer_val[i] = 0;
    // Mirrored into the model, from where TIMER_Reset takes it back, so a reset does not clear a
    // permanent timer.
    t.val = static_cast<u32>(timer_val[i]);
}

// One timer's 100 ms step; `factor` carries the proportional speed on to the
// next proportional timer without a source of its own.
void update_timer(unsigned i, s32 now, s32& factor) {
    const struct Timer& t = Model.timer[i];
    const bool prop = is_proportional(t.type);
    if (t.src) {
        const s32 v = source_value(t.src);
        // Travel becomes a percentage capped at 100: 5000 gives 50, either side of centre.
        if (prop) factor = magnitude(v) > 10099 ? 100 : magnitude(v) / 100;
        else {
            const u8 run = v >= kOnFrom;
            // On switching on, start from now, or the time spent off would be added at once.
            if (run && !timer_state[i]) last_time[i] = now;
            timer_state[i] = run;
        }
    }
    if (timer_state[i]) {
        s32 delta = now - last_time[i];
        // At a factor of 50, 100 ms count as 50. last_time still moves to now, so the rest is
        // dropped, not made up later.
        if (prop) delta = factor * delta / 100;
        advance(i, delta);
        last_time[i] = now;
    }
    // While the reset source stays on, the timer is reset after every step.
    if (t.resetsrc && source_value(t.resetsrc) >= kOnFrom) TIMER_Reset(i);
}

// The throttle is physical input 2 in modes 2 and 4, else 3; the elevator the other.
bool throttle_on_input2(void) { return Transmitter.mode == MODE_2 || Transmitter.mode == MODE_4; }

// The throttle can rest anywhere, so its change since the last call counts; the other sticks count
// by distance from centre.
bool sticks_moved(s32 throttle) {
    const s32 elevator = CHAN_ReadInput(throttle_on_input2() ? INP_THROTTLE : INP_ELEVATOR);
    return magnitude(elevator) >= kActivity || magnitude(CHAN_ReadInput(INP_AILERON)) >= kActivity ||
           magnitude(throttle - power_throttle) >= kActivity || magnitude(CHAN_ReadInput(INP_RUDDER)) >= kActivity;
}
}  // namespace

void TIMER_Reset(unsigned timer) {
    if (timer >= NUM_TIMERS) return;
    const struct Timer& t = Model.timer[timer];
    // Proportional timers run from the reset on, their speed set by the factor; the others stop
    // until a source or TIMER_StartStop starts them.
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

void TIMER_StartStop(unsigned timer) {
    if (timer >= NUM_TIMERS || is_proportional(Model.timer[timer].type)) return;
    timer_state[timer] = !timer_state[timer];
    if (timer_state[timer]) last_time[timer] = static_cast<s32>(CLOCK_getms());
}

s32 TIMER_GetValue(unsigned timer) { return timer < NUM_TIMERS ? timer_val[timer] : 0; }

const char* TIMER_Name(char* str, unsigned timer) {
    tfp_sprintf(str, "%s%d", "Timer", timer + 1);
    return str;
}

const char* TIMER_TypeName(unsigned type) { return type < TIMER_LAST ? kTypeNames[type] : ""; }

void TIMER_SetString(char* str, s32 time) {
    const char* sign = time < 0 ? "-" : "";
    const u32 m = time < 0 ? 0u - static_cast<u32>(time) : static_cast<u32>(time);
    const u32 hours = m / 3600000;
    // Seconds within the hour: 3661000 ms gives 1 hour and 61 s, shown as 01:01:01.
    const u32 s = m / 1000 - hours * 3600;
    if (hours == 0) tfp_sprintf(str, "%s%02d:%02d", sign, s / 60, s % 60);
    else tfp_sprintf(str, "%s%02d:%02d:%02d", sign, hours, s / 60, s % 60);
}

void TIMER_Power(void) {
    const u32 now = CLOCK_getms();
    const u32 limit = Transmitter.power_alarm * 60000u;
    if (power_deadline == 0) power_deadline = now + limit;
    const s32 throttle = magnitude(CHAN_ReadInput(throttle_on_input2() ? INP_ELEVATOR : INP_THROTTLE));
    // The signed difference below keeps the deadline test right when the clock wraps.
    if (sticks_moved(throttle) || ScanButtons()) {
        power_deadline = now + limit;
    } else if (static_cast<s32>(now - power_deadline) > 0) {
        power_deadline = now + kAlarmRepeatMs;
        MUSIC_Play(MUSIC_INACTIVITY_ALARM);
    }
    // Stored last, after sticks_moved has compared with the previous value.
    power_throttle = throttle;
}

void TIMER_Update(void) {
    const s32 now = static_cast<s32>(CLOCK_getms());
    if (PROTOCOL_WaitingForSafe()) return;
    if (Transmitter.power_alarm) TIMER_Power();
    // Starts at 0 in each pass, so a proportional timer with no source and none before it stands
    // still.
    s32 factor = 0;
    for (unsigned i = 0; i < NUM_TIMERS; ++i) update_timer(i, now, factor);
}
