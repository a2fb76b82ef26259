/*
 * Chooses which pending vector runs and tracks nesting in two parallel stacks, one of levels and
 * one of vectors, which are pushed and popped together.
 */
#include "sim/mcu/nvic.h"

namespace sim {

int Nvic::best_ready(bool ignore_primask) const {
    if (primask_ && !ignore_primask) return -1;
    int best = -1;
    const int cur = current_level();
    for (int word = 0; word < static_cast<int>(sizeof ready_ / sizeof ready_[0]); ++word) {
        for (uint64_t bits = ready_[word]; bits; bits &= bits - 1) {
            const int v = 64 * word + __builtin_ctzll(bits);
            if (v < 2 || level(v) >= cur) continue;
            // Only a strictly lower level replaces the best so far, so among equal levels the
            // lowest vector number, met first, wins.
            if (best < 0 || level(v) < level(best)) best = v;
        }
    }
    return best;
}

void Nvic::enter_at(int vec, int lvl) {
    // Cleared before the handler runs, so a request raised during the handler stays pending
    // afterwards.
    set_pending(vec, false);
    active_.push_back(lvl);
    active_vec_.push_back(vec);
    ++dispatches_[vec];
    enters_(vec);
}

void Nvic::leave() {
    const int vec = active_vector();
    active_.pop_back();
    active_vec_.pop_back();
    returns_(vec);
}

bool Nvic::dispatch_one() {
    if (core_takes_) return false;
    const int best = best_ready();
    if (best < 0) return false;
    enter(best);
    if (table_ && table_[best]) table_[best]();
    leave();
    return true;
}

void Nvic::take_hard_fault() {
    enter_hard_fault();
    if (table_ && table_[kHardFault]) table_[kHardFault]();
    // Popped here rather than through leave(), so the return listeners are not told.
    active_.pop_back();
    active_vec_.pop_back();
}

}  // namespace sim
