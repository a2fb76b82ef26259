#include "config/tx.h"
#include "inputs.h"
#include "support/controls.h"
#include "target/drivers/input/analog.h"

namespace qvtest {
namespace {
// (30102 - 20000) x 99 / 100 = 10000 on either side.
constexpr StickCalibration kIdentity = {30102, 9898, 20000};
constexpr s32 kCentre = 20000;
}  // namespace

void reset_sticks() {
    for (StickCalibration& c : Transmitter.calibration) c = kIdentity;
    for (int i = INP_AILERON; i <= INP_AUX2; i++) set_stick(i, 0);
}

void set_stick(int input, s32 value) {
    // Throttle and rudder pots are wired reversed; the driver negates them.
    const bool reversed = input == INP_THROTTLE || input == INP_RUDDER;
    adc_array_raw[input - 1] = static_cast<u16>(kCentre + (reversed ? -value : value));
}

}  // namespace qvtest
