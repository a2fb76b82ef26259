/*
 * Models an up-counter without stepping it: the count is worked out from the virtual clock and a
 * base pair, cnt_base_ at time t_base_, and only the next tick that matters gets a scheduler
 * event. Setters that alter the counting call rebase() under the old settings before writing the
 * new ones, then reschedule(). on_event() handles the update and the compare matches of its tick,
 * drives outputs through set_output() and notify_pin(), and arms the next event.
 */
#include "sim/mcu/timer.h"

#include <limits>

namespace sim {
namespace {
constexpr uint32_t kCen = 1u << 0, kOpm = 1u << 3, kArpe = 1u << 7;
constexpr uint32_t kUie = 1u << 0, kUde = 1u << 8, kCcds = 1u << 3;
constexpr uint32_t kCcDmaBits = 0xfu << 9;
// The order is the numeric mode value stored in ocm_, and on_event() relies on the two PWM modes
// being the highest.
enum : uint8_t { kFrozen, kActive, kInactive, kToggle, kForceLow, kForceHigh, kPwm1, kPwm2 };
}  // namespace

void Timer::reset() {
    sched_.cancel(ev_);
    cr1_ = cr2_ = psc_ = psc_active_ = dier_ = sr_ = cnt_base_ = 0;
    arr_ = arr_active_ = 0xffff;
    for (int ch = 0; ch < 4; ++ch) {
        ccr_pre_[ch] = ccr_[ch] = 0;
        ocm_[ch] = 0;
        ocpe_[ch] = cce_[ch] = ccp_[ch] = false;
        set_output(ch, false);
    }
    moe_ = false;
    // set_output() says nothing for an output that was already inactive, yet its pin may have been
    // high through inverted polarity, so each pin is checked again.
    for (int ch = 0; ch < 4; ++ch) notify_pin(ch);
    t_base_ = sched_.now();
}

uint64_t Timer::ticks_since_base() const {
    if (!running()) return 0;
    // 128 bits wide because at 72 MHz the product would overflow 64 bits after about 256 s.
    const unsigned __int128 elapsed = sched_.now() - t_base_;
    return static_cast<uint64_t>(elapsed * clock_hz_() / (1000000000ull * (psc_active_ + 1)));
}

Time Timer::tick_time(uint64_t n) const {
    const unsigned __int128 num = static_cast<unsigned __int128>(n) * 1000000000ull * (psc_active_ + 1);
    const uint32_t hz = clock_hz_();
    // Rounded up so that ticks_since_base() already counts tick n at this time. At 72 MHz without
    // prescaling, tick 1 is at 13.9 ns: 14 ns gives one tick, 13 ns would give none.
    return t_base_ + static_cast<Time>((num + hz - 1) / hz);
}

uint32_t Timer::counter() const {
    return static_cast<uint32_t>((cnt_base_ + ticks_since_base()) % (uint64_t{arr_active_} + 1));
}

// Restarts the time base at the current tick so register changes apply from now.
void Timer::rebase() {
    const uint64_t n = ticks_since_base();
    cnt_base_ = static_cast<uint32_t>((cnt_base_ + n) % (uint64_t{arr_active_} + 1));
    // A running timer goes back to the start of the current tick, not to now, so the part of a
    // tick already elapsed is kept.
    t_base_ = running() ? tick_time(n) : sched_.now();
}

void Timer::set_cr1(uint32_t v) {
    const bool was = running();
    // Must come before cr1_ changes: once the timer is stopped, ticks_since_base() returns 0 and
    // the count reached so far would be lost.
    rebase();
    cr1_ = v;
    if (!was && running()) t_base_ = sched_.now();
    reschedule();
}

void Timer::set_arr(uint32_t v) {
    arr_ = v & 0xffff;
    // With preload on, the new value waits in arr_ until update_event() copies it.
    if (!(cr1_ & kArpe)) {
        rebase();
        arr_active_ = arr_;
        cnt_base_ %= arr_active_ + 1;
    }
    reschedule();
}

void Timer::set_counter(uint32_t v) {
    rebase();
    cnt_base_ = v & 0xffff;
    reschedule();
}

void Timer::generate_update() {
    rebase();
    cnt_base_ = 0;
    // Unlike rebase(), this drops the partial tick: counting restarts from zero now, with the
    // prescaler loaded next.
    t_base_ = sched_.now();
    update_event();
    reschedule();
}

void Timer::set_dier(uint32_t v) {
    dier_ = v;
    reschedule();
}

void Timer::set_ccr(int ch, uint32_t v) {
    ccr_pre_[ch] = v & 0xffff;
    if (!ocpe_[ch]) ccr_[ch] = ccr_pre_[ch];
    reschedule();
}

void Timer::set_oc_mode(int ch, uint8_t mode) {
    ocm_[ch] = mode;
    // Forced levels apply at once; the other modes change the output only at a later match or
    // update.
    if (mode == kForceLow || mode == kForceHigh) set_output(ch, mode == kForceHigh);
    reschedule();
}

void Timer::set_oc_enable(int ch, bool on) {
    cce_[ch] = on;
    notify_pin(ch);
    reschedule();
}

void Timer::set_oc_polarity_low(int ch, bool low) {
    ccp_[ch] = low;
    notify_pin(ch);
}

void Timer::set_moe(bool on) {
    moe_ = on;
    for (int ch = 0; ch < 4; ++ch) notify_pin(ch);
}

void Timer::set_cr2(uint32_t v) {
    cr2_ = v;
    reschedule();
}

double Timer::pwm_duty(int ch) const {
    if (!running() || !cce_[ch]) return 0.0;
    // A compare value of 250 with a reload of 999 gives 0.25, which PWM2 or low polarity turns
    // into 0.75. A compare value above the reload is capped at 1.0.
    double high = static_cast<double>(ccr_[ch]) / (arr_active_ + 1.0);
    if (high > 1.0) high = 1.0;
    if (ocm_[ch] == kPwm2) high = 1.0 - high;
    else if (ocm_[ch] != kPwm1) return out_[ch] != ccp_[ch] ? 1.0 : 0.0;
    return ccp_[ch] ? 1.0 - high : high;
}

void Timer::trace_output(int ch, std::function<void(bool)> fn) {
    pin_[ch] = pin_level(ch);
    // The new tracer hears the current level first, so it has a starting point for the changes
    // that follow.
    fn(pin_[ch]);
    tracers_[ch].add(std::move(fn));
    reschedule();
}

bool Timer::pin_level(int ch) const {
    if (!cce_[ch] || (advanced_ && !moe_)) return false;
    return out_[ch] != ccp_[ch];
}

void Timer::notify_pin(int ch) {
    const bool level = pin_level(ch);
    if (level == pin_[ch]) return;
    pin_[ch] = level;
    tracers_[ch](level);
}

void Timer::set_output(int ch, bool active) {
    if (out_[ch] == active) return;
    out_[ch] = active;
    notify_pin(ch);
}

void Timer::update_dma() {
    if (dma_.empty()) return;
    if (dier_ & kUde) dma_(0);
    // With this bit set the channel requests go out at the update; otherwise on_event() sends them
    // at the compare match. Request 0 is the update, 1 to 4 the channels.
    if (!(cr2_ & kCcds)) return;
    for (int ch = 0; ch < 4; ++ch)
        if (dier_ & (1u << (ch + 9))) dma_(ch + 1);
}

bool Timer::wants_compare(int ch) const {
    // A match gets an event only if an interrupt, a DMA request or a traced pin depends on it.
    if (dier_ & (1u << (ch + 1)) || dier_ & (1u << (ch + 9))) return true;
    return !tracers_[ch].empty() && cce_[ch] && ocm_[ch] != kFrozen && ocm_[ch] != kForceLow &&
           ocm_[ch] != kForceHigh;
}

bool Timer::wants_update() const {
    // One-pulse mode needs the update event even without interrupt or DMA, since that is where the
    // timer stops.
    if (dier_ & (kUie | kUde) || (cr1_ & kOpm)) return true;
    if ((cr2_ & kCcds) && (dier_ & kCcDmaBits)) return true;
    for (int ch = 0; ch < 4; ++ch)
        if (!tracers_[ch].empty() && (ocm_[ch] == kPwm1 || ocm_[ch] == kPwm2)) return true;
    return false;
}

void Timer::reschedule() {
    sched_.cancel(ev_);
    if (!running()) return;
    const uint64_t n = ticks_since_base();
    const uint64_t period = uint64_t{arr_active_} + 1;
    const uint64_t cur = (cnt_base_ + n) % period;
    uint64_t best = std::numeric_limits<uint64_t>::max();
    if (wants_update()) best = period - cur;
    for (int ch = 0; ch < 4; ++ch) {
        if (!wants_compare(ch) || ccr_[ch] > arr_active_) continue;
        // Ticks until the next match: with a period of 1000, compare 250 and count 300, (250 +
        // 1000 - 300) % 1000 = 950.
        uint64_t d = (ccr_[ch] + period - cur) % period;
        // A match at the current count waits a full period; a distance of 0 would fire again at
        // the same instant without end.
        if (d == 0) d = period;
        if (d < best) best = d;
    }
    if (best == std::numeric_limits<uint64_t>::max()) return;
    ev_ = sched_.at(tick_time(n + best), [this] { on_event(); });
}

void Timer::update_event() {
    psc_active_ = psc_;
    arr_active_ = arr_;
    for (int ch = 0; ch < 4; ++ch) ccr_[ch] = ccr_pre_[ch];
    sr_ |= 1u;
    // Runs after the compare values are loaded, so a PWM channel starts the period from its new
    // value.
    for (int ch = 0; ch < 4; ++ch) {
        if (ocm_[ch] == kPwm1) set_output(ch, ccr_[ch] > 0);
        else if (ocm_[ch] == kPwm2) set_output(ch, ccr_[ch] == 0);
    }
    if (dier_ & kUie) raise_(true);
    update_dma();
}

void Timer::on_event() {
    ev_ = Scheduler::Handle{};
    const uint32_t cur = counter();
    if (cur == 0) {
        // Keep the time base at this tick, then let the new prescaler count from here.
        rebase();
        update_event();
        if (cr1_ & kOpm) cr1_ &= ~kCen;
    }
    for (int ch = 0; ch < 4; ++ch) {
        // Compares against the values update_event() may just have loaded. A PWM channel with
        // compare 0 is skipped at count 0, as its output was already set there for the whole
        // period.
        if (ccr_[ch] != cur || (cur == 0 && ccr_[ch] == 0 && ocm_[ch] >= kPwm1)) continue;
        sr_ |= 1u << (ch + 1);
        switch (ocm_[ch]) {
        case kActive: set_output(ch, true); break;
        case kInactive: set_output(ch, false); break;
        case kToggle: set_output(ch, !out_[ch]); break;
        case kPwm1: set_output(ch, false); break;
        case kPwm2: set_output(ch, true); break;
        default: break;
        }
        if (dier_ & (1u << (ch + 1))) raise_(false);
        if (!(cr2_ & kCcds) && (dier_ & (1u << (ch + 9))) && !dma_.empty()) dma_(ch + 1);
    }
    reschedule();
}

}  // namespace sim
