// Receive-only soft serial on PA10: inverted 8N1, LSB first, sampled by TIM6
// in the middle of each bit (1250 counts a bit).
#include "cm3/exti.h"
#include "cm3/gpio.h"
#include "cm3/timer.h"
#include "cm3/vectors.h"
#include "target/drivers/serial/uart.h"

// Called from the TIM6 interrupt with each complete byte; while it is null, frames are still
// decoded but dropped.
sser_callback_t* volatile soft_rx_callback;

namespace {
enum : u8 { kIdle = 0, kStartBit = 1, kReceiving = 2 };
constexpr u32 kHalfBit = 625, kBit = 1250;
volatile u8 in_byte;
volatile u8 bit_pos;
volatile u8 data_byte;

void back_to_idle(void) {
    in_byte = kIdle;
    timer_disable_counter(TIM6);
    exti_enable_request(EXTI10);
}
}  // namespace

extern "C" void isr_exti15_10(void) {
    exti_reset_request(EXTI10);
    if (in_byte != kIdle) return;
    in_byte = kStartBit;
    bit_pos = 0;
    data_byte = 0;
    // Edges inside the frame must not raise further requests; back_to_idle turns them on again.
    exti_disable_request(EXTI10);
    timer_set_period(TIM6, kHalfBit);
    timer_enable_irq(TIM6, TIM_DIER_UIE);
    timer_enable_counter(TIM6);
}

extern "C" void isr_tim6(void) {
    timer_clear_flag(TIM6, TIM_SR_UIF);
    const bool high = gpio_get(GPIOA, GPIO10);
    if (in_byte == kStartBit) {
        if (!high) {
            back_to_idle();
            return;
        }
        in_byte = kReceiving;
        // The start bit was sampled 625 counts in, so the next sample comes at about 625 + 1250 =
        // 1875, the middle of data bit 0.
        timer_set_period(TIM6, kBit);
        return;
    }
    if (bit_pos == 8) {
        // The inverted stop bit is low; a high line here discards the byte.
        if (!high && soft_rx_callback) soft_rx_callback(data_byte);
        back_to_idle();
        return;
    }
    // Low means 1: samples low, high, low, then five high give 0x05.
    if (!high) data_byte = static_cast<u8>(data_byte | (1u << bit_pos));
    bit_pos = static_cast<u8>(bit_pos + 1);
}
