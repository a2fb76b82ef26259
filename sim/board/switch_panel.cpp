/*
 * Models each built-in switch as contacts that ground at most one pin per position. The
 * constructor puts them all in position 0, and set moves the ground from one pin to another.
 */
#include "sim/board/switch_panel.h"

namespace sim {
namespace {
struct Wiring {
    int port;     // 0 = GPIOB, 1 = GPIOC
    int pins[3];  // pin grounded in each position, -1 for none
    int positions;
};
// HOLD TRN FMODE MIX GEAR AIL_DR.
constexpr Wiring kWiring[] = {
    {1, {-1, 12, -1}, 2}, {1, {-1, 15, -1}, 2}, {1, {11, -1, 10}, 3},
    {0, {4, -1, 3}, 3},   {1, {-1, 14, -1}, 2}, {1, {-1, 13, -1}, 2},
};
constexpr int kBuiltIn = sizeof kWiring / sizeof kWiring[0];
}  // namespace

SwitchPanel::SwitchPanel(GpioPort& pb, GpioPort& pc) : port_{&pb, &pc} {
    for (int s = 0; s < kBuiltIn; ++s) set(static_cast<Switch>(s), 0);
}

int SwitchPanel::positions(Switch s) {
    const int i = static_cast<int>(s);
    return i < kBuiltIn ? kWiring[i].positions : 0;
}

bool SwitchPanel::set(Switch s, int position) {
    // Add-on switches have 0 positions here, so they are turned away before they could index the
    // wiring table.
    if (position < 0 || position >= positions(s)) return false;
    const Wiring& w = kWiring[static_cast<int>(s)];
    GpioPort& port = *port_[w.port];
    // Other contacts open before the new one closes, so two are never closed at once. FMODE
    // grounds PC11 in position 0, nothing in 1 and PC10 in 2.
    for (int p = 0; p < w.positions; ++p)
        if (w.pins[p] >= 0 && p != position) port.release(w.pins[p]);
    if (w.pins[position] >= 0) port.drive(w.pins[position], false);
    position_[static_cast<int>(s)] = position;
    return true;
}

}  // namespace sim
