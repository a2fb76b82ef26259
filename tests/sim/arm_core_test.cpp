// The emulated Cortex-M3 and the register faces of the STM32F103: a bare
// program's exceptions (preemption, priority, tail-chaining, the aligned
// frame, flags and registers restored, none inside an IT block), and tables of register accesses
// checked against the simulated peripherals underneath.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/arm/cortex_m3.h"
#include "sim/arm/elf_image.h"
#include "sim/arm/peripherals.h"
#include "sim/board/board.h"

namespace {

using sim::arm::CortexM3;
using sim::arm::ElfImage;
using sim::arm::Peripherals;

// A fresh part with an image on the emulated core; warnings are collected.
struct Machine {
    explicit Machine(const ElfImage& image) {
        sim::power_on();
        core = std::make_unique<CortexM3>(sim::mcu(), image, [this](const std::string& w) { warnings.push_back(w); });
        regs = std::make_unique<Peripherals>(sim::mcu(), *core);
    }
    uint32_t ram_word(uint32_t addr) {
        uint32_t v;
        std::memcpy(&v, core->memory(addr, 4), 4);
        return v;
    }
    uint32_t read(uint32_t addr) {
        uint32_t v = 0;
        EXPECT_TRUE(core->bus().read(addr, 4, v));
        return v;
    }
    void write(uint32_t addr, uint32_t v) { EXPECT_TRUE(core->bus().write(addr, 4, v)); }
    std::unique_ptr<CortexM3> core;
    std::unique_ptr<Peripherals> regs;
    std::vector<std::string> warnings;
};

ElfImage blank_image() {
    ElfImage img;
    img.segments.push_back({0x08003000, std::vector<uint8_t>(8, 0)});
    return img;
}

TEST(ArmCore, ExceptionsPreemptByLevelTailChainAndRestoreTheThread) {
    ElfImage img;
    ASSERT_FALSE(sim::arm::read_elf(QV_ARM_EXCEPTIONS_ELF, img));
    Machine m(img);
    try {
        m.core->run();
    } catch (const sim::Halt& h) {
        EXPECT_EQ(h.why, "firmware fault: waiting for an interrupt that nothing will raise");
    }
    const uint32_t frame = 0x20003FD8;  // SP 0x20003FFC less 32, aligned down to 8
    const uint32_t want[] = {0x10, frame, 0 /* xPSR, below */, 0x11, 0x12, 0x13, 0x20, 0x30, 0x20003FFC,
                             0x40, 1 /* the IT block ran whole */};
    ASSERT_EQ(m.ram_word(0x20000000), std::size(want)) << "log length";
    for (uint32_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const uint32_t got = m.ram_word(0x20000004 + 4 * i);
        if (i == 2) {
            EXPECT_TRUE(got & (1u << 9)) << std::hex << got << ": the frame was padded";
            EXPECT_TRUE(got & (1u << 31)) << std::hex << got << ": N as thread mode left it";
        } else {
            EXPECT_EQ(got, want[i]) << std::hex << got;
        }
    }
    const sim::arm::CpuUse& use = m.core->cpu_use();
    for (int vec : {16, 17, 18, 19}) EXPECT_EQ(use.context[vec].entries, 1u) << vec;
    EXPECT_TRUE(m.warnings.empty());
}

// A load from reserved space faults precisely: the frame's PC is the load's.
// One inside a peripheral's window that no register answers completes
// first (reading 0): the frame's PC is the next instruction's, as for an
// imprecise fault. The handler's WFI ends the run with the fault named.
TEST(ArmCore, UnmappedReadsTakeTheHardFault) {
    ElfImage img;
    ASSERT_FALSE(sim::arm::read_elf(QV_ARM_BUS_FAULT_ELF, img));
    const struct {
        const char* load;
        uint32_t address;
        uint32_t stacked_after;  // bytes past the load
    } rows[] = {{"reserved_load", 0x40008000, 0}, {"window_load", 0x40021400, 2}};
    for (uint32_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].load);
        const auto load = img.symbol(rows[i].load);
        ASSERT_TRUE(load);
        Machine m(img);
        std::memcpy(m.core->memory(0x20000004, 4), &i, 4);
        std::string why;
        try {
            m.core->run();
        } catch (const sim::Halt& h) {
            why = h.why;
        }
        char want[160];
        std::snprintf(want, sizeof want, "firmware fault: bus fault (read of unmapped address 0x%08x) at 0x%08x in the firmware",
                      static_cast<unsigned>(rows[i].address), static_cast<unsigned>(*load & ~1u));
        EXPECT_EQ(why, want);
        EXPECT_EQ(m.ram_word(0x20000000), (*load & ~1u) + rows[i].stacked_after);
    }
}

// The bits start-up waits on and the models they reach.
TEST(ArmRegisters, ClockTreeFollowsRcc) {
    Machine m(blank_image());
    sim::Mcu& mcu = sim::mcu();
    constexpr uint32_t CR = 0x40021000, CFGR = 0x40021004;
    EXPECT_EQ(m.read(CR) & 3u, 3u) << "HSI on and ready after reset";
    m.write(CFGR, (4u << 8) | (2u << 14) | (1u << 16) | (7u << 18) | 2u);  // PLL x9 from HSE, APB1 /2, ADC /6
    EXPECT_EQ(m.read(CFGR) & 0xcu, 0u) << "no switch to a PLL that is off";
    EXPECT_EQ(mcu.sysclk_hz, 8000000u);
    m.write(CR, m.read(CR) | (1u << 16) | (1u << 24));
    EXPECT_EQ(m.read(CR) & ((1u << 17) | (1u << 25)), (1u << 17) | (1u << 25)) << "HSE and PLL ready";
    m.write(CFGR, m.read(CFGR));
    EXPECT_EQ(m.read(CFGR) & 0xcu, 8u) << "SWS shows the PLL";
    EXPECT_EQ(mcu.sysclk_hz, 72000000u);
    EXPECT_EQ(mcu.apb1_hz, 36000000u);
    EXPECT_EQ(mcu.apb2_hz, 72000000u);
    EXPECT_EQ(mcu.adc_prescaler, 6u);
    m.write(0x40021018, 1u << 2);  // APB2ENR: GPIOA
    EXPECT_EQ(mcu.clock_enables[1], 1u << 2);
}

TEST(ArmRegisters, GpioConfigurationAndOutputs) {
    Machine m(blank_image());
    sim::GpioPort& pb = sim::mcu().gpio[1];
    constexpr uint32_t CRL = 0x40010C00, IDR = 0x40010C08, ODR = 0x40010C0C, BSRR = 0x40010C10, BRR = 0x40010C14;
    m.write(CRL, 0x44444443);  // PB0 push-pull output, 50 MHz
    EXPECT_EQ(pb.kind(0), sim::GpioPort::Kind::Output);
    EXPECT_EQ(pb.kind(1), sim::GpioPort::Kind::Floating);
    const struct {
        uint32_t reg, value, odr;
    } rows[] = {
        {BSRR, 0x0001, 0x0001},
        {BSRR, 0x00010000, 0x0000},
        {BSRR, 0x00010001, 0x0001},  // set wins
        {BRR, 0x0001, 0x0000},
        {ODR, 0x8001, 0x8001},
    };
    for (const auto& r : rows) {
        m.write(r.reg, r.value);
        EXPECT_EQ(m.read(ODR), r.odr) << std::hex << r.reg << " " << r.value;
    }
    EXPECT_TRUE(m.read(IDR) & 1u) << "the output drives its pin";
}

TEST(ArmRegisters, DmaCountsFlagsAndTheWritableCount) {
    Machine m(blank_image());
    sim::Dma& dma = sim::mcu().dma1;
    constexpr uint32_t ISR = 0x40020000, IFCR = 0x40020004, CCR3 = 0x40020030, CNDTR3 = 0x40020034;
    constexpr uint32_t CPAR3 = 0x40020038, CMAR3 = 0x4002003C;
    m.write(CPAR3, 0x40012C2C);  // TIM1 ARR
    m.write(CMAR3, 0x20000100);
    m.write(CNDTR3, 4);
    m.write(CCR3, (1u << 4) | (1u << 7) | (1u << 8) | (1u << 10) | (1u << 1) | 1u);  // mem->periph, 16-bit, TCIE
    m.write(CNDTR3, 99);
    EXPECT_EQ(m.read(CNDTR3), 4u) << "CNDTR is read-only while the channel runs";
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(dma.request(3));
    EXPECT_EQ(m.read(CNDTR3), 2u);
    const uint32_t ht = 4u << 8, tc = 2u << 8, gif = 1u << 8;
    EXPECT_EQ(m.read(ISR) & (ht | tc | gif), ht | gif);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(dma.request(3));
    EXPECT_FALSE(dma.request(3)) << "nothing left to move";
    EXPECT_EQ(m.read(ISR) & (ht | tc | gif), ht | tc | gif);
    EXPECT_TRUE(sim::mcu().nvic.is_pending(sim::vector_of_irq(13))) << "channel 3's interrupt";
    m.write(IFCR, gif | tc | ht);
    EXPECT_EQ(m.read(ISR), 0u);
}

TEST(ArmRegisters, TimerStatusClearsByWritingZeroAndUpdateLoadsThePrescaler) {
    Machine m(blank_image());
    sim::Timer& t4 = sim::mcu().tim4;
    constexpr uint32_t SR = 0x40000810, EGR = 0x40000814, PSC = 0x40000828, CCER = 0x40000820, CCMR1 = 0x40000818;
    m.write(PSC, 71);
    m.write(EGR, 1);  // UG
    EXPECT_TRUE(m.read(SR) & 1u) << "UIF after UG";
    m.write(SR, ~1u);
    EXPECT_EQ(m.read(SR) & 1u, 0u);
    m.write(CCMR1, (6u << 4) | (1u << 3));  // OC1 PWM mode 1, preload
    m.write(CCER, 1u | 2u);                 // OC1 on, active low
    EXPECT_EQ(t4.oc_mode(0), 6u);
    EXPECT_TRUE(t4.oc_enabled(0));
    EXPECT_EQ(t4.psc(), 71u);
}

// The protocol timer's compare: CC1IF and TIM4's interrupt when the counter
// (1 MHz after PSC 71 at the 72 MHz timer clock) reaches CCR1.
TEST(ArmRegisters, TimerCompareRaisesItsFlagAndInterruptOnTime) {
    Machine m(blank_image());
    sim::Mcu& mcu = sim::mcu();
    mcu.sysclk_hz = 72000000, mcu.apb1_hz = 36000000;
    constexpr uint32_t TIM4 = 0x40000800, CR1 = TIM4, DIER = TIM4 + 0x0C, SR = TIM4 + 0x10, EGR = TIM4 + 0x14;
    constexpr uint32_t CNT = TIM4 + 0x24, PSC = TIM4 + 0x28, CCR1 = TIM4 + 0x34;
    m.write(PSC, 71);
    m.write(EGR, 1);
    m.write(SR, 0);
    m.write(CR1, 1);
    m.write(CCR1, 500);
    m.write(DIER, 1u << 1);  // CC1IE
    const int vec = sim::vector_of_irq(30);
    mcu.run_until(mcu.now() + sim::us(499));
    EXPECT_EQ(m.read(SR) & 2u, 0u);
    EXPECT_FALSE(mcu.nvic.is_pending(vec));
    mcu.run_until(mcu.now() + sim::us(2));
    EXPECT_EQ(m.read(SR) & 2u, 2u) << "CC1IF at the compare";
    EXPECT_TRUE(mcu.nvic.is_pending(vec));
    EXPECT_NEAR(m.read(CNT), 501, 1);
}

// Calibration runs in ADC clock time: CAL reads 1 until it is done.
TEST(ArmRegisters, AdcCalibrationBitClearsWhenDone) {
    Machine m(blank_image());
    sim::Mcu& mcu = sim::mcu();
    constexpr uint32_t CR2 = 0x40012408;
    m.write(0x40021018, 1u << 9);   // APB2ENR: ADC1, without which it ignores its registers
    m.write(CR2, 1u);               // ADON
    m.write(CR2, 1u | (1u << 2));   // CAL
    EXPECT_TRUE(m.read(CR2) & (1u << 2));
    mcu.run_until(mcu.now() + sim::us(100));
    EXPECT_FALSE(m.read(CR2) & (1u << 2));
}

TEST(ArmRegisters, NvicPrioritiesKeepTheirUpperFourBits) {
    Machine m(blank_image());
    sim::Nvic& nvic = sim::mcu().nvic;
    uint32_t v = 0;
    EXPECT_TRUE(m.core->bus().write(0xE000E407, 1, 0x4f));  // IRQ7 (EXTI1), one byte
    EXPECT_EQ(nvic.priority(sim::vector_of_irq(7)), 0x40);
    EXPECT_TRUE(m.core->bus().write(0xE000ED23, 1, 0x10));  // SHPR3: SysTick
    EXPECT_EQ(nvic.priority(15), 0x10);
    EXPECT_TRUE(m.core->bus().read(0xE000E404, 4, v));
    EXPECT_EQ(v, 0x40000000u);
    m.write(0xE000E100, 1u << 7);  // ISER0
    m.write(0xE000E200, 1u << 7);  // ISPR0
    EXPECT_EQ(m.read(0xE000E100) & (1u << 7), 1u << 7);
    EXPECT_EQ(m.read(0xE000E200) & (1u << 7), 1u << 7);
    EXPECT_EQ(nvic.best_ready(), sim::vector_of_irq(7));
    nvic.set_primask(true);
    EXPECT_EQ(nvic.best_ready(), -1) << "PRIMASK holds it back";
    EXPECT_EQ(nvic.best_ready(true), sim::vector_of_irq(7)) << "yet it wakes WFI";
    nvic.set_primask(false);
    nvic.enter(sim::vector_of_irq(7));
    m.write(0xE000E200, 1u << 7);
    EXPECT_EQ(nvic.best_ready(), -1) << "an equal level never nests";
}

TEST(ArmRegisters, UnmodelledRegistersAndUnclockedPeripheralsAreReportedOnceAndUnmappedAddressesRefused) {
    Machine m(blank_image());
    uint32_t v = 1;
    EXPECT_TRUE(m.core->bus().read(0x40021028, 4, v));  // RCC beyond CSR
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(m.core->bus().read(0x40021028, 4, v));
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], "read of an unmodelled register RCC+0x28 (0x40021028)");
    EXPECT_FALSE(m.core->bus().read(0x40008000, 4, v)) << "no peripheral there";
    m.write(0x40000000, 0);  // TIM2 CR1, its clock never enabled
    m.write(0x40000000, 0);
    ASSERT_EQ(m.warnings.size(), 2u);
    EXPECT_EQ(m.warnings[1], "write to TIM2 with its clock off (RCC APB1ENR bit 0)");
}

}  // namespace
