// General-purpose / advanced timer model (up-counting, edge-aligned).
// The counter is derived from virtual time; only the instants something can
// happen (an enabled interrupt, DMA request or traced output edge) become
// scheduled events, so an untraced 100 kHz PWM costs nothing.
#pragma once
#include <cstdint>
#include <functional>

#include "sim/mcu/listeners.h"
#include "sim/mcu/scheduler.h"

namespace sim {

class Timer {
  public:
    using Raise = std::function<void(bool update)>;  // update or capture/compare IRQ

    Timer(Scheduler& s, std::function<uint32_t()> clock_hz, Raise raise)
        : sched_(s), clock_hz_(std::move(clock_hz)), raise_(std::move(raise)) {}

    void reset();
    void set_cr1(uint32_t v);
    uint32_t cr1() const { return cr1_; }
    void set_psc(uint32_t v) { psc_ = v & 0xffff; }
    uint32_t psc() const { return psc_; }
    void set_arr(uint32_t v);
    uint32_t arr() const { return arr_; }
    uint32_t counter() const;
    void set_counter(uint32_t v);
    void generate_update();
    void set_dier(uint32_t v);
    uint32_t dier() const { return dier_; }
    uint32_t sr() const { return sr_; }
    void clear_sr(uint32_t bits) { sr_ &= ~bits; }
    void set_ccr(int ch, uint32_t v);
    uint32_t ccr(int ch) const { return ccr_pre_[ch]; }
    void set_oc_mode(int ch, uint8_t mode);
    uint8_t oc_mode(int ch) const { return ocm_[ch]; }
    void set_oc_preload(int ch, bool on) { ocpe_[ch] = on; }
    void set_oc_enable(int ch, bool on);
    bool oc_enabled(int ch) const { return cce_[ch]; }
    void set_oc_polarity_low(int ch, bool low);
    // Advanced timers (TIM1) drive their outputs only with MOE set.
    void set_advanced() { advanced_ = true; }
    void set_moe(bool on);
    void set_cr2(uint32_t v);
    uint32_t cr2() const { return cr2_; }
    bool moe() const { return moe_; }
    bool running() const { return cr1_ & 1u; }

    // Fraction of the period a PWM channel is at its active level (0..1).
    double pwm_duty(int ch) const;
    // Level changes of a channel's output pin (polarity, CCxE and MOE applied).
    void trace_output(int ch, std::function<void(bool)> fn);
    // DMA requests: source 0 is the update, 1..4 the capture/compare channels
    // (raised on the update event when CR2 CCDS is set).
    void on_dma(std::function<void(int source)> fn) { dma_.add(std::move(fn)); }

  private:
    uint64_t ticks_since_base() const;
    Time tick_time(uint64_t n) const;
    void rebase();
    void reschedule();
    void on_event();
    void update_event();
    void set_output(int ch, bool active);
    bool pin_level(int ch) const;
    void notify_pin(int ch);
    void update_dma();
    bool wants_update() const;
    bool wants_compare(int ch) const;

    Scheduler& sched_;
    std::function<uint32_t()> clock_hz_;
    Raise raise_;
    Scheduler::Handle ev_;
    uint32_t cr1_ = 0, psc_ = 0, psc_active_ = 0, arr_ = 0xffff, arr_active_ = 0xffff;
    uint32_t dier_ = 0, sr_ = 0, cr2_ = 0;
    uint32_t cnt_base_ = 0;
    Time t_base_ = 0;
    uint32_t ccr_pre_[4] = {}, ccr_[4] = {};
    uint8_t ocm_[4] = {};
    bool ocpe_[4] = {}, cce_[4] = {}, ccp_[4] = {}, out_[4] = {};
    bool moe_ = false, advanced_ = false;
    bool pin_[4] = {};
    Listeners<bool> tracers_[4];
    Listeners<int> dma_;
};

}  // namespace sim
