/*
 * Turns stick percentages and a battery voltage into the codes the ADC channels will convert to.
 * The constructor centres the sticks and sets the default battery, so these channels have
 * plausible inputs from the start.
 */
#include "sim/board/analog_inputs.h"

#include <algorithm>

namespace sim {
namespace {
constexpr int kCentre = 2048, kCodesPerPercent = 16, kMaxCode = 4095;
constexpr int kBatteryChannel = 14;
// A polarity diode (382 mV) and a divider: 3.24 mV of battery per code.
constexpr unsigned kDiodeMv = 382, kCentiMvPerCode = 324;

struct Pot {
    int channel;
    bool reversed;  // wired so that +100 % gives the low end
};
constexpr Pot kPots[] = {{12, false}, {11, false}, {10, true}, {13, true}, {15, false}};
}  // namespace

AnalogInputs::AnalogInputs(Adc& adc) : adc_(adc) {
    for (int s = 0; s < 5; ++s) set_stick(static_cast<Stick>(s), 0);
    set_battery_mv(kDefaultBatteryMv);
}

void AnalogInputs::set_stick(Stick s, int percent) {
    const Pot& pot = kPots[static_cast<int>(s)];
    percent_[static_cast<int>(s)] = percent;
    // At +100 a normal pot gives 2048 + 1600 = 3648, a reversed one 448. The clamp matters only
    // beyond about 128 percent.
    const int code = kCentre + (pot.reversed ? -1 : 1) * kCodesPerPercent * percent;
    adc_.set_input(pot.channel, static_cast<uint16_t>(std::clamp(code, 0, kMaxCode)));
}

void AnalogInputs::set_battery_mv(unsigned mv) {
    const unsigned above = mv > kDiodeMv ? mv - kDiodeMv : 0;
    // Half a divisor is added to round to nearest: 8000 mV leaves 7618 above the diode, which
    // gives code 2351.
    const unsigned code = (above * 100 + kCentiMvPerCode / 2) / kCentiMvPerCode;
    adc_.set_input(kBatteryChannel, static_cast<uint16_t>(std::min<unsigned>(code, kMaxCode)));
}

}  // namespace sim
