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

void Peripherals::add(uint32_t base, uint32_t size, const char* name, std::unique_ptr<Face> face, int enable_reg,
                      uint32_t bit) {
    static const char* const kEnableNames[] = {"AHBENR", "APB2ENR", "APB1ENR"};
    Bus::Clock clock;
    if (enable_reg >= 0) clock = {&mcu_.clock_enables[enable_reg], bit, kEnableNames[enable_reg]};
    core_.add_peripheral(base, size, name, *face, clock);
    faces_.push_back(std::move(face));
}

}  // namespace sim::arm
