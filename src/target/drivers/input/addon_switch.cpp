// Add-on switches: their contacts join the matrix columns PB5..PB8 to row
// PC6 through diodes, so they read only while PC6 is driven low, and only
// while no button is pressed (a pressed button on that row would pull its
// column low as well).
#include "target/drivers/input/addon_switch.h"

#include <string.h>

#include "cm3/gpio.h"
#include "config/tx.h"
#include "inputs.h"

u32 global_extra_switches;

namespace {
constexpr u32 kNamedButtons = 0x3fff;
constexpr u32 src(int n) { return 1u << n; }
constexpr u32 k2x2 = src(INP_SWA0) | src(INP_SWA1) | src(INP_SWB0) | src(INP_SWB1);
constexpr u32 k3x1 = src(INP_SWB0) | src(INP_SWB1) | src(INP_SWB2);
constexpr u32 kBit0 = 1u << 0, kBit1 = 1u << 1, kBit2 = 1u << 2, kBit3 = 1u << 3;
constexpr u32 kNoBit = 1u << 7;  // never set by a scan

enum Layout : u8 { LAYOUT_NONE, LAYOUT_2X2, LAYOUT_3X1, LAYOUT_3X2 };

// A position reads 1 when all of `set` and none of `clear` are in the state.
struct Reading {
    u8 set;
    u8 clear;
};
constexpr Reading kNever = {kNoBit, 0};
// Sources INP_SWA0 .. INP_SWB2 for each layout. Under 3x1 the single switch
// reads like SW A under 3x2: one contact for each end position.
constexpr Reading kReadings[][6] = {  // by Layout
    {kNever, kNever, kNever, kNever, kNever, kNever},
    {{kBit2, 0}, {0, kBit2 | kBit3}, kNever, {kBit0, 0}, {0, kBit0 | kBit1}, kNever},
    {kNever, kNever, kNever, {kBit2, 0}, {0, kBit2 | kBit3}, {kBit3, 0}},
    {{kBit2, 0}, {0, kBit2 | kBit3}, {kBit3, 0}, {kBit0, 0}, {0, kBit0 | kBit1}, {kBit1, 0}},
};

Layout layout(void) {
    const u32 present = ~Transmitter.ignore_src & ADDON_SOURCES;
    if (present == ADDON_SOURCES) return LAYOUT_3X2;
    if ((present & k3x1) == k3x1) return LAYOUT_3X1;
    if ((present & k2x2) == k2x2) return LAYOUT_2X2;
    return LAYOUT_NONE;
}

u16 read_columns(void) {
    gpio_set_mode(GPIOC, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_OPENDRAIN, GPIO6);
    gpio_clear(GPIOC, GPIO6);
    const u16 columns = gpio_port_read(GPIOB);
    gpio_set_mode(GPIOC, GPIO_MODE_INPUT, GPIO_CNF_INPUT_PULL_UPDOWN, GPIO6);
    gpio_set(GPIOC, GPIO6);
    return columns;
}

u32 bit_if(bool on, u32 bit) { return on ? bit : 0; }

u32 decode(Layout l, u16 columns) {
    const bool b5 = columns & GPIO5, b6 = columns & GPIO6, b7 = columns & GPIO7, b8 = columns & GPIO8;
    switch (l) {
    case LAYOUT_3X2: return bit_if(!b5, kBit0) | bit_if(!b6, kBit1) | bit_if(!b7, kBit2) | bit_if(!b8, kBit3);
    case LAYOUT_3X1: return bit_if(!b6, kBit2) | bit_if(!b8, kBit3);
    default: return bit_if(b6, kBit0) | bit_if(b8, kBit2);
    }
}
}  // namespace

void CHAN_SetSwitchCfg(const char* str) {
    if (strcmp(str, "2x2") == 0) Transmitter.ignore_src &= ~k2x2;
    else if (strcmp(str, "3x1") == 0) Transmitter.ignore_src &= ~k3x1;
    else if (strcmp(str, "3x2") == 0) Transmitter.ignore_src &= ~ADDON_SOURCES;
    else Transmitter.ignore_src = ADDON_SOURCES;
}

u32 ADDON_Handle_ExtraSwitches(u32 buttons) {
    const u32 named = buttons & kNamedButtons;
    if (named) return named;
    const Layout l = layout();
    if (l != LAYOUT_NONE) global_extra_switches = decode(l, read_columns());
    return named;
}

s32 ADDON_ReadRawInput(int channel) {
    if (channel < INP_SWA0 || channel > INP_SWB2) return 0;
    const Reading& r = kReadings[layout()][channel - INP_SWA0];
    return (global_extra_switches & r.set) == r.set && !(global_extra_switches & r.clear);
}
