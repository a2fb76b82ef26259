// Key strokes as button presses. A terminal reports no key-up, so a stroke
// is a tap: a short press, then a release. Strokes of one key closer
// together than a person taps are the terminal's key repeat: the key is
// held, and its button stays down until the repeats stop. Taps take turns,
// each far enough from the last that the firmware's debounce (80 ms after
// every change) sees its press and its release: ten taps are ten presses.
#pragma once
#include <deque>
#include <optional>

#include "sim/board/controls.h"
#include "sim/mcu/scheduler.h"

namespace emu::tui {

class ButtonTaps {
  public:
    static constexpr sim::Time kPress = sim::ms(50);         // a tap's press
    static constexpr sim::Time kGap = sim::ms(150);          // a release before the next press
    static constexpr sim::Time kRepeatWithin = sim::ms(75);  // closer strokes are key repeat
    static constexpr sim::Time kRepeatHold = sim::ms(100);   // held on after the last repeat
    static constexpr size_t kMaxWaiting = 20;                // taps beyond this are dropped

    // A stroke of the key of `b` that came at `came` (ns on the clock of the
    // keyboard: the wall clock, as the run may lag it); acts on the board
    // from now on (inside the run).
    void stroke(sim::Button b, sim::Time came);

  private:
    struct Tap {
        sim::Button button;
        sim::Time hold_until = 0;  // held by key repeat until then
        sim::Time pressed_at = 0;
    };
    Tap* latest(sim::Button b);
    void next();
    void schedule_release();
    void release();

    std::deque<Tap> waiting_;
    std::optional<Tap> down_;  // the tap whose button is pressed
    sim::Time free_at_ = 0;     // no press before this
    std::optional<sim::Time> last_stroke_[sim::kNumButtons + 1];
    sim::Scheduler::Handle start_ev_, release_ev_;
};

}  // namespace emu::tui
