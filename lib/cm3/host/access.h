// Every peripheral call is a preemption point that costs one bus access.
#pragma once
#include "sim/mcu/mcu.h"

namespace cm3host {
constexpr sim::Time kBusAccessNs = 14;  // one APB access at 72 MHz
inline sim::Mcu& access() {
    sim::Mcu& m = sim::mcu();
    m.spend(kBusAccessNs);
    return m;
}
}  // namespace cm3host
