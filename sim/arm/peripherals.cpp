#include "sim/arm/peripherals.h"

namespace sim::arm {

namespace {

// A peripheral of the part that nothing models yet: every access to it is
// reported as unmodelled, none faults.
class Unmodelled : public Face {
  public:
    bool read(uint32_t, unsigned, uint32_t&) override { return false; }
    bool write(uint32_t, unsigned, uint32_t) override { return false; }
};

// The STM32F103's other peripherals (RM0008's memory map).
constexpr struct {
    uint32_t base;
    const char* name;
} kUnmodelled[] = {
    {0x40002800, "RTC"},  {0x40002C00, "WWDG"}, {0x40004400, "USART2"}, {0x40004800, "USART3"},
    {0x40005400, "I2C1"}, {0x40005800, "I2C2"}, {0x40005C00, "USB"},    {0x40006000, "USB SRAM"},
    {0x40006400, "CAN"},  {0x40006C00, "BKP"},  {0x40007000, "PWR"},    {0x40012800, "ADC2"},
    {0x40023000, "CRC"},
};

}  // namespace

Peripherals::Peripherals(Mcu& m, CortexM3& core) : mcu_(m), core_(core) {
    for (const auto& p : kUnmodelled) add(p.base, 0x400, p.name, std::make_unique<Unmodelled>());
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
