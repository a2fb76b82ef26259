/*
 * Runs the most urgent pending vector that may preempt the current level, keeping nested handlers
 * on a stack.
 */
#include "sim/nvic.h"

namespace sim {

bool Nvic::dispatch_one() {
    if (primask_ || npending_ == 0) return false;
    int best = -1;
    const int cur = current_level();
    for (int v = 2; v < kVectors; ++v) {
        // System exceptions (below 16) are always enabled.
        if (!pending_[v] || (v >= 16 && !enabled_[v])) continue;
        // Lower levels are more urgent; an equal level does not preempt, and ties go to the lowest
        // vector.
        if (level(v) >= cur) continue;
        if (best < 0 || level(v) < level(best)) best = v;
    }
    if (best < 0) return false;
    // Cleared before the handler runs, so the handler can pend its own vector again.
    set_pending(best, false);
    active_.push_back(level(best));
    active_vec_.push_back(best);
    ++dispatches_[best];
    if (table_ && table_[best]) table_[best]();
    active_.pop_back();
    active_vec_.pop_back();
    if (on_return) on_return(best);
    return true;
}

}  // namespace sim
