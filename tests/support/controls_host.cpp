// Switch positions on the simulated board's contacts.
#include "inputs.h"
#include "sim/board/board.h"
#include "support/controls.h"
#include "support/power_on.h"
#include "target/drivers/input/switch.h"

namespace qvtest {
namespace {

struct SwitchOf {
    int first;
    sim::Switch sw;
};
// Keyed by the source index of each switch's position 0, the value callers pass as `first`.
constexpr SwitchOf kSwitches[] = {
    {INP_HOLD0, sim::Switch::Hold}, {INP_TRN0, sim::Switch::Trn},   {INP_FMOD0, sim::Switch::Fmode},
    {INP_MIX0, sim::Switch::Mix},   {INP_GEAR0, sim::Switch::Gear}, {INP_AIL_DR0, sim::Switch::AilDr},
};

}  // namespace

// The power-on comes first, as the calibration, stick readings and switch positions set afterwards
// must apply to the freshly reset firmware.
void reset_platform() {
    power_on();
    SWITCH_Init();
    reset_sticks();
    for (const SwitchOf& s : kSwitches) sim::board().set_switch(s.sw, 0);
}

bool set_switch(int first, int position) {
    for (const SwitchOf& s : kSwitches)
        if (s.first == first) return sim::board().set_switch(s.sw, position);
    // An unknown `first` is refused like a position the board rejects.
    return false;
}

}  // namespace qvtest
