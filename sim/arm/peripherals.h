// The register faces of the STM32F103 over the simulated MCU's models: each
// register access of the ARM image becomes the call the host backend makes
// for the same operation, so both runs share one set of device models.
// Bit positions are the reference manual's (RM0008).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/arm/bus.h"
#include "sim/arm/cortex_m3.h"
#include "sim/mcu/mcu.h"

namespace sim::arm {

// A face from two functions: read and write a 32-bit register at an offset.
class Regs : public Face {
  public:
    using Read = std::function<bool(uint32_t offset, uint32_t& value)>;
    using Write = std::function<bool(uint32_t offset, uint32_t value)>;
    Regs(Read r, Write w) : read_(std::move(r)), write_(std::move(w)) {}
    bool read(uint32_t offset, unsigned, uint32_t& value) override { return read_(offset, value); }
    bool write(uint32_t offset, unsigned, uint32_t value) override { return write_(offset, value); }

  private:
    Read read_;
    Write write_;
};

class Peripherals {
  public:
    Peripherals(Mcu& m, CortexM3& core);

  private:
    // `enable`: the clock enable as RCC's (AHBENR 0, APB2ENR 1, APB1ENR 2) and bit; -1: always clocked.
    void add(uint32_t base, uint32_t size, const char* name, std::unique_ptr<Face> face, int enable_reg = -1,
             uint32_t bit = 0);
    // One builder a group of peripherals (each in its own file).
    void add_core_peripherals();  // SysTick, NVIC, SCB
    void add_clocks();            // RCC, FLASH, IWDG, the unique id
    void add_io();                // GPIO, AFIO, EXTI
    void add_dma_adc();           // DMA1, ADC1
    void add_timers();            // TIM1..TIM4, TIM6
    void add_serial();            // SPI1, SPI2, USART1
    Mcu& mcu_;
    CortexM3& core_;
    std::vector<std::unique_ptr<Face>> faces_;
};

}  // namespace sim::arm
