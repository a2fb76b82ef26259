#include "sim/mcu/nvic.h"

namespace sim {

bool Nvic::dispatch_one() {
    if (primask_) return false;
    int best = -1;
    const int cur = current_level();
    for (int word = 0; word < static_cast<int>(sizeof ready_ / sizeof ready_[0]); ++word) {
        for (uint64_t bits = ready_[word]; bits; bits &= bits - 1) {
            const int v = 64 * word + __builtin_ctzll(bits);
            if (v < 2 || level(v) >= cur) continue;
            if (best < 0 || level(v) < level(best)) best = v;
        }
    }
    if (best < 0) return false;
    set_pending(best, false);
    active_.push_back(level(best));
    active_vec_.push_back(best);
    ++dispatches_[best];
    enters_(best);
    if (table_ && table_[best]) table_[best]();
    active_.pop_back();
    active_vec_.pop_back();
    returns_(best);
    return true;
}

void Nvic::take_hard_fault() {
    active_.push_back(-1);
    active_vec_.push_back(kHardFault);
    ++dispatches_[kHardFault];
    if (table_ && table_[kHardFault]) table_[kHardFault]();
    active_.pop_back();
    active_vec_.pop_back();
}

}  // namespace sim
