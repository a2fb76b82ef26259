// The soft serial decoder on PA10: inverted 8N1 at 1250 TIM6 counts a bit,
// driven onto the pin with real bit timing.
#include <vector>

#include "cm3/exti.h"
#include "cm3/gpio.h"
#include "cm3/nvic.h"
#include "cm3/rcc.h"
#include "cm3/timer.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"

namespace {

std::vector<u8> received;

class SoftSerial : public qvtest::PoweredBoard {
  protected:
    // 1250 counts of the 72 MHz timer clock a bit.
    static constexpr sim::Time kBit = 1250ull * 1000000000ull / 72000000ull;

    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        received.clear();
        // What starting the decoder takes; nothing in the firmware does it.
        rcc_periph_clock_enable(RCC_TIM6);
        timer_set_prescaler(TIM6, 0);
        timer_generate_event(TIM6, TIM_EGR_UG);
        timer_clear_flag(TIM6, TIM_SR_UIF);
        gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO10);
        exti_select_source(EXTI10, GPIOA);
        exti_set_trigger(EXTI10, EXTI_TRIGGER_RISING);
        exti_enable_request(EXTI10);
        nvic_enable_irq(NVIC_EXTI15_10_IRQ);
        nvic_enable_irq(NVIC_TIM6_IRQ);
        soft_rx_callback = [](u8 b) { received.push_back(b); };
        mcu().gpio[0].drive(10, false);
    }
    void TearDown() override { soft_rx_callback = nullptr; }
    // Puts one byte on the line from `t`: start high, a 1 bit low, stop low.
    void send_at(sim::Time t, u8 byte) {
        level_at(t, true);
        for (int b = 0; b < 8; ++b) level_at(t + (b + 1) * kBit, !(byte & (1u << b)));
        level_at(t + 9 * kBit, false);
    }
    void level_at(sim::Time t, bool level) {
        mcu().sched.at(t, [level] { sim::mcu().gpio[0].drive(10, level); });
    }
};

TEST_F(SoftSerial, BytesAreDecodedLsbFirstFromTheInvertedLine) {
    const sim::Time t = now() + sim::us(100);
    send_at(t, 0x55);
    send_at(t + 12 * kBit, 0xa3);
    send_at(t + 24 * kBit, 0x00);
    run_for(36 * kBit + sim::us(200));
    EXPECT_EQ(received, (std::vector<u8>{0x55, 0xa3, 0x00}));
}

TEST_F(SoftSerial, GlitchShorterThanHalfABitIsAFalseStart) {
    const sim::Time t = now() + sim::us(100);
    level_at(t, true);
    level_at(t + kBit / 4, false);
    send_at(t + 3 * kBit, 0x3c);
    run_for(15 * kBit + sim::us(200));
    EXPECT_EQ(received, (std::vector<u8>{0x3c}));
}

}  // namespace
