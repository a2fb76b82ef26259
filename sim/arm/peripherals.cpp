#include "sim/arm/peripherals.h"

namespace sim::arm {

Peripherals::Peripherals(Mcu& m, CortexM3& core) : mcu_(m), core_(core) {
    add_core_peripherals();
    add_clocks();
    add_io();
    add_dma_adc();
    add_timers();
    add_serial();
}

void Peripherals::add(uint32_t base, uint32_t size, const char* name, std::unique_ptr<Face> face) {
    core_.bus().add(base, size, name, *face);
    faces_.push_back(std::move(face));
}

}  // namespace sim::arm
