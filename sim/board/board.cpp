/*
 * Connects the MCU to everything around it: display and flash on SPI1, two radio chips on SPI2
 * that share one simulated air, the USB host, the user's controls and the power latch. Pin
 * listeners turn what the firmware drives into USB attachment and power-off. The fitted flash chip
 * and its store live outside Board, so power_on can replace the board without losing the contents.
 * power_on must run before board() is used.
 */
#include "sim/board/board.h"

#include <cmath>
#include <memory>
#include <optional>

#include "sim/mcu/firmware_ram.h"
#include "sim/mcu/module_area.h"

namespace sim {
namespace {
std::unique_ptr<Board> g_board;
std::optional<FlashChip> g_flash_chip;
std::shared_ptr<FlashStore> g_flash_store;
constexpr uint32_t kDefaultFlashId = 0xEF4017;
constexpr int kFlashCsPin = 2;
constexpr int kUsbConnectPin = 10;
constexpr int kCc2500CsPin = 4;     // PA4
constexpr int kNrf24l01CsPin = 13;  // PA13

void ensure_flash() {
    // A store that is already there, fitted or default, is left alone, so calling this again never
    // wipes it.
    if (g_flash_store) return;
    g_flash_chip = flash_chip_for(kDefaultFlashId);
    g_flash_store = std::make_shared<FlashStore>(g_flash_chip->bytes);
}
constexpr int kLatchPin = 2, kSwitchPin = 3, kBacklightPin = 1, kModulePortPin = 9;
}  // namespace

Board::Board(Mcu& m)
    : trainer(m.sched, m.gpio[0], kModulePortPin),
      usb_host(m.sched, m.usb),
      display(m.gpio[0], m.gpio[1]),
      air(m.sched),
      cc2500(m.sched),
      nrf24l01(m.sched),
      mcu_(m),
      analog_(m.adc1),
      switches_(m.gpio[1], m.gpio[2]),
      matrix_(m.gpio[1], m.gpio[2], kDefaultAddonSwitches) {
    mcu_.spi1.attach(display, mcu_.gpio[1], 0);
    ensure_flash();
    // The board holds its own share, because the free fit_flash can replace the global store while
    // this board's chip still works on the old one.
    flash_store_ = g_flash_store;
    flash_ = std::make_unique<SpiFlash>(mcu_, *g_flash_chip, *flash_store_);
    mcu_.spi1.attach(*flash_, mcu_.gpio[1], kFlashCsPin);
    // The radio module's pull-up holds its select high until the MCU drives it.
    mcu_.gpio[0].drive(kCc2500CsPin, true);
    mcu_.spi2.attach(cc2500, mcu_.gpio[0], kCc2500CsPin);
    air.join(cc2500);
    // The sender's address goes with the packet so that the air can tell the sender from the other
    // chips.
    cc2500.on_transmit([this](const AirPacket& p) { air.transmit(p, &cc2500); });
    mcu_.gpio[0].drive(kNrf24l01CsPin, true);
    mcu_.spi2.attach(nrf24l01, mcu_.gpio[0], kNrf24l01CsPin);
    // Chip enable starts high, as if tied, and stays so unless hang_on_switch gives it a line of
    // the module switch.
    nrf24l01.set_ce(true);
    air.join(nrf24l01);
    nrf24l01.on_transmit([this](const AirPacket& p) { air.transmit(p, &nrf24l01); });
    // The connect line's pull-up: low only while the firmware drives it low.
    mcu_.gpio[1].drive(kUsbConnectPin, true);
    mcu_.gpio[1].listen([this](int pin, bool level) {
        // The line is active low, so a level equal to !usb_connected_ is no change. Without this
        // test a repeated level would announce the same connection again.
        if (pin != kUsbConnectPin || level == !usb_connected_) return;
        // The state is updated first so that callbacks asking usb_connected() see the new value;
        // the host learns of the pull-up before the listeners run. Listeners hear of connections,
        // not disconnections.
        usb_connected_ = !level;
        usb_host.pull_up(usb_connected_);
        if (usb_connected_) usb_listeners_();
    });
    mcu_.gpio[0].drive(kSwitchPin, false);
    mcu_.gpio[0].listen([this](int pin, bool level) {
        if (pin != kLatchPin) return;
        if (level) latched_ = true;
        else if (latched_) {
            // Cleared before halt, so the board no longer counts as latched while the run ends.
            latched_ = false;
            halt(0, "power off");
        }
    });
}

void Board::set_power_switch(bool on) {
    switch_on_ = on;
    mcu_.gpio[0].drive(kSwitchPin, !on);
}

ModuleSwitch& Board::fit_module_switch(int port, int pin) {
    module_switch_ = std::make_unique<ModuleSwitch>(mcu_.gpio[port], pin);
    mcu_.spi2.attach(*module_switch_, mcu_.gpio[1], ModuleSwitch::kClockPin);
    return *module_switch_;
}

void Board::hang_on_switch(SpiDevice& chip, int csn, int ce) {
    // fit_module_switch has to come first, since it creates the object whose output lines are used
    // here.
    mcu_.spi2.attach(chip, module_switch_->line(csn));
    if (&chip != &nrf24l01 || ce < 0) return;
    DrivenLine& line = module_switch_->line(ce);
    // The line's present level is copied before listening, because the listener only learns of
    // later changes.
    nrf24l01.set_ce(line.level());
    line.listen([this](bool level) { nrf24l01.set_ce(level); });
}

int Board::backlight_level() const {
    const GpioPort& pb = mcu_.gpio[1];
    switch (pb.kind(kBacklightPin)) {
    case GpioPort::Kind::Output: return pb.level(kBacklightPin) ? 10 : 0;
    // The nearest tenth is reported, so a duty under 0.05 reads as 0, like a dark backlight.
    case GpioPort::Kind::AltFn: return static_cast<int>(std::lround(mcu_.tim3.pwm_duty(3) * 10));
    default: return 0;
    }
}

int Board::fitted_positions(Switch s, AddonSwitches kind) {
    return s == Switch::SwA || s == Switch::SwB ? ButtonMatrix::positions(s, kind) : SwitchPanel::positions(s);
}

bool Board::set_switch(Switch s, int position) {
    return s == Switch::SwA || s == Switch::SwB ? matrix_.set(s, position) : switches_.set(s, position);
}

int Board::switch_position(Switch s) const {
    return s == Switch::SwA || s == Switch::SwB ? matrix_.position(s) : switches_.position(s);
}

Board& board() { return *g_board; }

void fit_flash(const FlashChip& chip, std::shared_ptr<FlashStore> store) {
    g_flash_chip = chip;
    g_flash_store = std::move(store);
}

void Board::fit_flash(const FlashChip& chip, std::shared_ptr<FlashStore> store) {
    // The sim:: prefix reaches the free function; unqualified, the name would find this member and
    // recurse. The store is passed as a copy here because the next line moves it away.
    sim::fit_flash(chip, store);
    flash_store_ = std::move(store);
    flash_->refit(chip, *flash_store_);
}

FlashStore& flash_store() {
    // Lets a caller look at or fill the flash before the first power-on.
    ensure_flash();
    return *g_flash_store;
}

void power_on() {
    // The old board is destroyed while the MCU it refers to is still as it left it. The new one
    // comes last, so its constructor drives pins on an MCU already reset.
    g_board.reset();
    reset_mcu();
    reset_module_area();
    reset_firmware_ram();
    g_board = std::make_unique<Board>(mcu());
}

}  // namespace sim
