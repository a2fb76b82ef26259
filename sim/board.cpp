/*
 * Wires the display, trainer port, analog inputs, switches and button matrix to the MCU's pins,
 * and ends the run when the firmware lets go of the power latch. power_on builds the board on a
 * freshly reset MCU and must run before board() is used.
 */
#include "sim/board.h"

#include <cmath>
#include <memory>

namespace sim {
namespace {
std::unique_ptr<Board> g_board;
constexpr int kLatchPin = 2, kSwitchPin = 3, kBacklightPin = 1, kModulePortPin = 9;
}  // namespace

Board::Board(Mcu& m)
    : trainer(m.sched, m.gpio[0], kModulePortPin),
      display(m.gpio[0], m.gpio[1]),
      mcu_(m),
      analog_(m.adc1),
      switches_(m.gpio[1], m.gpio[2]),
      matrix_(m.gpio[1], m.gpio[2]) {
    mcu_.spi1.attach(display, mcu_.gpio[1], 0);
    mcu_.gpio[0].drive(kSwitchPin, false);
    mcu_.gpio[0].listen([this](int pin, bool level) {
        if (pin != kLatchPin) return;
        // A low level counts only after the latch has been high, so the pin resting low at startup
        // does not end the run.
        if (level) latched_ = true;
        else if (latched_) {
            latched_ = false;
            halt(0, "power off");
        }
    });
}

void Board::set_power_switch(bool on) {
    switch_on_ = on;
    mcu_.gpio[0].drive(kSwitchPin, !on);
}

int Board::backlight_level() const {
    const GpioPort& pb = mcu_.gpio[1];
    switch (pb.kind(kBacklightPin)) {
    case GpioPort::Kind::Output: return pb.level(kBacklightPin) ? 10 : 0;
    // Duty is rounded to the nearest tenth: 0.46 gives 5.
    case GpioPort::Kind::AltFn: return static_cast<int>(std::lround(mcu_.tim3.pwm_duty(3) * 10));
    default: return 0;
    }
}

int Board::switch_positions(Switch s) const {
    return s == Switch::SwA || s == Switch::SwB ? matrix_.positions(s) : SwitchPanel::positions(s);
}

bool Board::set_switch(Switch s, int position) {
    return s == Switch::SwA || s == Switch::SwB ? matrix_.set(s, position) : switches_.set(s, position);
}

Board& board() { return *g_board; }

void power_on() {
    // The board goes first because it refers to the MCU about to be reset.
    g_board.reset();
    reset_mcu();
    g_board = std::make_unique<Board>(mcu());
}

}  // namespace sim
