// Interrupt controller model: per-vector priority bytes (upper four bits
// significant), pending and enable bits, PRIMASK and a stack of active levels.
// A vector runs only when its level is strictly higher (numerically lower)
// than the level running now; equal levels never nest.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/mcu/listeners.h"

namespace sim {

using Handler = void (*)();

class Nvic {
  public:
    static constexpr int kVectors = 76;
    static constexpr int kThreadLevel = 16;

    void install(const Handler* table) { table_ = table; }
    void enable(int vec) {
        enabled_[vec] = true;
        update_ready(vec);
    }
    void disable(int vec) {
        enabled_[vec] = false;
        update_ready(vec);
    }
    bool is_enabled(int vec) const { return enabled_[vec]; }
    void pend(int vec) { set_pending(vec, true); }
    void unpend(int vec) { set_pending(vec, false); }
    bool is_pending(int vec) const { return pending_[vec]; }
    void set_priority(int vec, uint8_t prio) { prio_[vec] = prio; }
    uint8_t priority(int vec) const { return prio_[vec]; }
    void set_primask(bool m) { primask_ = m; }
    bool primask() const { return primask_; }
    int current_level() const { return active_.empty() ? kThreadLevel : active_.back(); }
    int active_vector() const { return active_vec_.empty() ? 0 : active_vec_.back(); }
    // How often a vector's handler has been entered (for tests and logs).
    uint64_t dispatches(int vec) const { return dispatches_[vec]; }
    // Runs the best dispatchable vector, if any; true when one ran. With an
    // emulated core the core takes the vectors itself, and this runs none.
    bool dispatch_one();
    // For an emulated core, which takes exceptions between its instructions:
    // the vector that would preempt now (-1: none), entering it (it stops
    // pending and its level becomes the current one) and its return.
    void hand_to_core() { core_takes_ = true; }
    // WFI wakes for a vector that PRIMASK alone holds back.
    int best_ready(bool ignore_primask = false) const;
    void enter(int vec) { enter_at(vec, level(vec)); }
    void enter_hard_fault() { enter_at(kHardFault, -1); }
    void leave();
    // The hard fault: its handler runs at level -1, above every other, and
    // whatever was running is abandoned (on the host, by the fault trap).
    void take_hard_fault();
    static constexpr int kHardFault = 3;
    // Some vector is pending and enabled, and PRIMASK lets it through.
    bool any_ready() const { return !primask_ && (ready_[0] | ready_[1]); }
    // Told of every handler that returns (e.g. the channel log after each
    // mixer pass).
    void on_return(std::function<void(int vec)> fn) { returns_.add(std::move(fn)); }
    // Told of every handler entered (e.g. to time the longest interrupt).
    void on_enter(std::function<void(int vec)> fn) { enters_.add(std::move(fn)); }

  private:
    int level(int vec) const { return prio_[vec] >> 4; }
    void enter_at(int vec, int lvl);
    void set_pending(int vec, bool on) {
        pending_[vec] = on;
        update_ready(vec);
    }
    // System exceptions (below 16) are always enabled.
    void update_ready(int vec) {
        const uint64_t bit = uint64_t{1} << (vec % 64);
        if (pending_[vec] && (vec < 16 || enabled_[vec])) ready_[vec / 64] |= bit;
        else ready_[vec / 64] &= ~bit;
    }
    const Handler* table_ = nullptr;
    bool enabled_[kVectors] = {};
    bool pending_[kVectors] = {};
    // Pending and enabled vectors as bits: every preemption point asks, and
    // usually none or one is set.
    uint64_t ready_[(kVectors + 63) / 64] = {};
    static_assert(sizeof ready_ == 2 * sizeof(uint64_t), "any_ready() reads two words");
    uint8_t prio_[kVectors] = {};
    bool primask_ = false;
    bool core_takes_ = false;
    uint64_t dispatches_[kVectors] = {};
    std::vector<int> active_;
    std::vector<int> active_vec_;
    Listeners<int> returns_, enters_;
};

// Vector index of an IRQ number (system exceptions are negative: SysTick -1).
constexpr int vector_of_irq(int irqn) { return 16 + irqn; }

}  // namespace sim
