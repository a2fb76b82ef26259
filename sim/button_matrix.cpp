/*
 * Works out which matrix pins read low by treating the four columns and four rows as nodes of a
 * circuit. Pressed buttons join nodes into groups, and a group is low when the MCU pulls any of
 * its pins low. The add-on switches then act through diodes, in one direction only. resolve
 * rebuilds all this from nothing after each MCU write to either port and each change of a contact.
 */
#include "sim/button_matrix.h"

#include <numeric>

namespace sim {
namespace {
constexpr int kSize = 4;
constexpr int kFirstColumnPin = 5, kFirstRowPin = 6;  // PB5.., PC6..
constexpr int kNodes = 2 * kSize;                    // columns 0..3, rows 4..7
constexpr int kDiodeRow = kSize;                     // PC6

struct Place {
    int column, row;
};
// Buttons 1..14 (TRIMLV- .. EXIT) on the board.
constexpr Place kPlaces[kNumButtons] = {
    {3, 0}, {3, 2}, {3, 1}, {3, 3}, {2, 2}, {2, 3}, {2, 0},
    {2, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2},
};

struct AddonWiring {
    int positions[2];     // SW A, SW B
    int columns[2][3];    // column closed in each position, -1 for none
};
// By AddonSwitches: None, TwoByTwo, ThreeByOne, ThreeByTwo.
constexpr AddonWiring kAddon[] = {
    {{0, 0}, {{-1, -1, -1}, {-1, -1, -1}}},
    {{2, 2}, {{-1, 3, -1}, {-1, 1, -1}}},
    {{0, 3}, {{-1, -1, -1}, {1, -1, 3}}},
    {{3, 3}, {{2, -1, 3}, {0, -1, 1}}},
};

int addon_index(Switch s) { return s == Switch::SwA ? 0 : s == Switch::SwB ? 1 : -1; }

// Finds the group's representative node, halving the path on the way so that later lookups are
// shorter.
int find(int* parent, int n) {
    while (parent[n] != n) n = parent[n] = parent[parent[n]];
    return n;
}
}  // namespace

ButtonMatrix::ButtonMatrix(GpioPort& columns, GpioPort& rows, AddonSwitches fitted)
    : columns_(columns), rows_(rows), fitted_(fitted) {
    columns_.on_mcu_write([this] { resolve(); });
    rows_.on_mcu_write([this] { resolve(); });
}

void ButtonMatrix::press(Button b) {
    pressed_ |= bit(b);
    resolve();
}

void ButtonMatrix::release(Button b) {
    pressed_ &= ~bit(b);
    resolve();
}

void ButtonMatrix::fit(AddonSwitches kind) {
    fitted_ = kind;
    // A position kept from a three-way switch might not exist on the new kind, so both go back to
    // 0.
    addon_pos_[0] = addon_pos_[1] = 0;
    resolve();
}

int ButtonMatrix::positions(Switch s, AddonSwitches kind) {
    const int i = addon_index(s);
    return i < 0 ? 0 : kAddon[static_cast<int>(kind)].positions[i];
}

bool ButtonMatrix::set(Switch s, int position) {
    // positions gives 0 for a built-in or absent switch, so addon_index is never -1 on the next
    // line.
    if (position < 0 || position >= positions(s)) return false;
    addon_pos_[addon_index(s)] = position;
    resolve();
    return true;
}

int ButtonMatrix::contact(int sw) const {
    const AddonWiring& w = kAddon[static_cast<int>(fitted_)];
    // With ThreeByTwo, SW A in position 2 closes column 3, which is PB8; in position 1 it closes
    // nothing.
    return w.positions[sw] ? w.columns[sw][addon_pos_[sw]] : -1;
}

void ButtonMatrix::resolve() {
    // Node 5 is the second row: 6 + 5 - 4 gives pin 7, PC7.
    auto node_pin = [](int n) { return n < kSize ? kFirstColumnPin + n : kFirstRowPin + n - kSize; };
    auto port = [this](int n) -> GpioPort& { return n < kSize ? columns_ : rows_; };
    int parent[kNodes];
    std::iota(parent, parent + kNodes, 0);
    // Bit b stands for button b + 1. ENTER is bit 12 at {0, 2}, so it joins PB5 with PC8. Several
    // buttons can chain into one larger group, just as real contacts would.
    for (int b = 0; b < kNumButtons; ++b)
        if (pressed_ & (1u << b)) parent[find(parent, kPlaces[b].column)] = find(parent, kSize + kPlaces[b].row);
    bool low[kNodes] = {};
    // Marks go on representatives, so all joins must be done before this; a later join would leave
    // a mark on a node that no longer speaks for its group.
    for (int n = 0; n < kNodes; ++n)
        if (port(n).mcu_drives_low(node_pin(n))) low[find(parent, n)] = true;
    // Current flows through a diode only from a column into a low PC6.
    for (int sw = 0; sw < 2; ++sw) {
        // One pass is enough: a diode acts only when PC6 is already low, so pulling a column low
        // cannot change the test for the other switch.
        const int column = contact(sw);
        if (column >= 0 && low[find(parent, kDiodeRow)]) low[find(parent, column)] = true;
    }
    uint16_t column_low = 0, row_low = 0;
    for (int n = 0; n < kNodes; ++n)
        if (low[find(parent, n)]) (n < kSize ? column_low : row_low) |= 1u << node_pin(n);
    constexpr uint16_t kColumnPins = 0xFu << kFirstColumnPin, kRowPins = 0xFu << kFirstRowPin;
    // The mask names all four pins on each side, so pins that are no longer low are passed along
    // too.
    columns_.drive_low(kColumnPins, column_low);
    rows_.drive_low(kRowPins, row_low);
}

}  // namespace sim
