// Virtual time an operation takes on the simulated transmitter, for the
// host benchmarks that report it (counter "virtual_ms").
#pragma once
#include "sim/mcu/mcu.h"

inline double virtual_ms(void (*op)()) {
    const sim::Time start = sim::mcu().now();
    op();
    return static_cast<double>(sim::mcu().now() - start) / 1e6;
}
