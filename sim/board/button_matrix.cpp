#include "sim/board/button_matrix.h"

namespace sim {
namespace {
constexpr int kSize = 4;
constexpr int kFirstColumnPin = 5, kFirstRowPin = 6;  // PB5.., PC6..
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
}  // namespace

ButtonMatrix::ButtonMatrix(GpioPort& columns, GpioPort& rows, AddonSwitches fitted)
    : columns_(columns), rows_(rows), fitted_(fitted) {
    // Both ports carry other pins (the flash chip select among them), so most
    // writes leave the matrix as it was.
    auto mcu_wrote = [this] {
        if (mcu_low() != mcu_low_) resolve();
    };
    columns_.on_mcu_write(mcu_wrote);
    rows_.on_mcu_write(mcu_wrote);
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
    addon_pos_[0] = addon_pos_[1] = 0;
    resolve();
}

int ButtonMatrix::positions(Switch s, AddonSwitches kind) {
    const int i = addon_index(s);
    return i < 0 ? 0 : kAddon[static_cast<int>(kind)].positions[i];
}

bool ButtonMatrix::set(Switch s, int position) {
    if (position < 0 || position >= positions(s)) return false;
    addon_pos_[addon_index(s)] = position;
    resolve();
    return true;
}

int ButtonMatrix::position(Switch s) const {
    const int i = addon_index(s);
    return i < 0 ? 0 : addon_pos_[i];
}

int ButtonMatrix::contact(int sw) const {
    const AddonWiring& w = kAddon[static_cast<int>(fitted_)];
    return w.positions[sw] ? w.columns[sw][addon_pos_[sw]] : -1;
}

uint32_t ButtonMatrix::mcu_low() const { return columns_.mcu_low_pins() | uint32_t{rows_.mcu_low_pins()} << 16; }

// Nodes as bits (columns 0..3, rows 4..7): a node is low when the MCU pulls
// it low or a closed contact joins it to a low node, until nothing changes.
void ButtonMatrix::resolve() {
    mcu_low_ = mcu_low();
    uint32_t low = (columns_.mcu_low_pins() >> kFirstColumnPin & 0xFu) |
                   (rows_.mcu_low_pins() >> kFirstRowPin & 0xFu) << kSize;
    // Usually nothing is pressed and no add-on is fitted: no contact to follow.
    const int diode[2] = {contact(0), contact(1)};
    if (pressed_ || diode[0] >= 0 || diode[1] >= 0) {
        for (uint32_t before = ~low; before != low;) {
            before = low;
            for (uint32_t bits = pressed_; bits; bits &= bits - 1) {
                const Place& at = kPlaces[__builtin_ctz(bits)];
                const uint32_t pair = 1u << at.column | 1u << (kSize + at.row);
                if (low & pair) low |= pair;
            }
            // Current flows through a diode only from a column into a low PC6.
            for (int column : diode)
                if (column >= 0 && (low & (1u << kDiodeRow))) low |= 1u << column;
        }
    }
    columns_.drive_low(0xFu << kFirstColumnPin, static_cast<uint16_t>((low & 0xFu) << kFirstColumnPin));
    rows_.drive_low(0xFu << kFirstRowPin, static_cast<uint16_t>((low >> kSize & 0xFu) << kFirstRowPin));
}

}  // namespace sim
