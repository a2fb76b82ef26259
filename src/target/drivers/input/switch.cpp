// Built-in switches: each contact pulls its pin to ground, so a position is
// a pattern of pins that must read high and pins that must read low.
#include "target/drivers/input/switch.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "config/tx.h"
#include "inputs.h"
#include "target/drivers/input/addon_switch.h"

namespace {
constexpr u16 kPortCPins = GPIO10 | GPIO11 | GPIO12 | GPIO13 | GPIO14 | GPIO15;
constexpr u16 kPortBPins = GPIO3 | GPIO4;

struct Position {
    u32 port;
    u16 high;
    u16 low;
};
// Sources INP_HOLD0 .. INP_AIL_DR1 in order.
constexpr Position kPositions[] = {
    {GPIOC, GPIO12, 0}, {GPIOC, 0, GPIO12},                               // HOLD
    {GPIOC, GPIO15, 0}, {GPIOC, 0, GPIO15},                               // TRN
    {GPIOC, 0, GPIO11}, {GPIOC, GPIO11 | GPIO10, 0}, {GPIOC, 0, GPIO10},  // FMODE
    {GPIOB, 0, GPIO4}, {GPIOB, GPIO4 | GPIO3, 0}, {GPIOB, 0, GPIO3},      // MIX
    {GPIOC, GPIO14, 0}, {GPIOC, 0, GPIO14},                               // GEAR
    {GPIOC, GPIO13, 0}, {GPIOC, 0, GPIO13},                               // AIL DR
};
static_assert(sizeof kPositions / sizeof kPositions[0] == INP_SWA0 - INP_HOLD0);
}  // namespace

void SWITCH_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOB);
    rcc_periph_clock_enable(RCC_GPIOC);
    gpio_set_mode(GPIOC, GPIO_MODE_INPUT, GPIO_CNF_INPUT_PULL_UPDOWN, kPortCPins);
    gpio_set(GPIOC, kPortCPins);
    gpio_set_mode(GPIOB, GPIO_MODE_INPUT, GPIO_CNF_INPUT_PULL_UPDOWN, kPortBPins);
    gpio_set(GPIOB, kPortBPins);
    Transmitter.ignore_src = ADDON_SOURCES;
}

s32 SWITCH_ReadRawInput(int channel) {
    if (channel < INP_HOLD0) return 0;
    if (channel >= INP_SWA0 || (Transmitter.ignore_src & (1u << channel))) return ADDON_ReadRawInput(channel);
    const Position& p = kPositions[channel - INP_HOLD0];
    const u16 levels = gpio_port_read(p.port);
    return (levels & p.high) == p.high && !(levels & p.low);
}
