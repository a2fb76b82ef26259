// The transmitter board around the MCU: what the pins are wired to. It drives
// the inputs the user controls and watches the outputs a user would notice.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "sim/board/analog_inputs.h"
#include "sim/board/button_matrix.h"
#include "sim/board/controls.h"
#include "sim/chips/cc2500.h"
#include "sim/chips/ia9211.h"
#include "sim/chips/module_switch.h"
#include "sim/chips/nrf24l01.h"
#include "sim/mcu/listeners.h"
#include "sim/mcu/mcu.h"
#include "sim/peers/air.h"
#include "sim/peers/ppm_source.h"
#include "sim/peers/usb_host.h"
#include "sim/peers/usb_storage.h"
#include "sim/chips/spi_flash.h"
#include "sim/board/switch_panel.h"

namespace sim {

class Board {
  public:
    explicit Board(Mcu& m);
    Board(const Board&) = delete;

    // Power switch on PA3: high while the switch is in its "off" position.
    void set_power_switch(bool on);
    bool power_switch_on() const { return switch_on_; }
    // Power latch on PA2: the run ends when the firmware releases it.
    bool latched() const { return latched_; }
    // Backlight on PB1: 0 dark, 10 fully on, 1..9 the PWM duty in tenths.
    int backlight_level() const;
    // A trainer transmitter's PPM stream into the module port (PA9).
    PpmSource trainer;

    // USB connect line PB10: the firmware drives it low to attach to a host.
    bool usb_connected() const { return usb_connected_; }
    void on_usb_connect(std::function<void()> fn) { usb_listeners_.add(std::move(fn)); }
    // A computer on the USB port (the cable is out until plugged), and its
    // mass-storage driver.
    UsbHost usb_host;
    MassStorageHost usb_disk{usb_host};
    // The SPI flash chip on SPI1, chip select PB2.
    SpiFlash& flash() { return *flash_; }
    // Fits another chip now (and from the next power-on on).
    void fit_flash(const FlashChip& chip, std::shared_ptr<FlashStore> store);

    Ia9211 display;  // the character screen on SPI1, chip select PB0

    // The air around the transmitter, and the radio chips on SPI2 as the
    // default hardware.ini names them: a CC2500 selected by PA4 and an
    // NRF24L01 selected by PA13, whose chip enable the module ties high.
    Air air;
    Cc2500 cc2500;
    Nrf24l01 nrf24l01;
    // Fits the module switch, its own select on pin `pin` of GPIO port
    // `port` (0 for A); it listens to the bus clock line PB13.
    ModuleSwitch& fit_module_switch(int port, int pin);
    ModuleSwitch* module_switch() { return module_switch_.get(); }
    // Hangs a radio chip behind the fitted switch: its select is switch
    // output `csn`, and for the NRF24L01 its chip enable output `ce` (-1: tied
    // high). The chip's own processor pin, left to its pull-up by firmware
    // that selects it through the switch, no longer selects it.
    void hang_on_switch(SpiDevice& chip, int csn, int ce = -1);

    // The user's controls.
    void set_stick(Stick s, int percent) { analog_.set_stick(s, percent); }
    int stick(Stick s) const { return analog_.stick(s); }
    void set_battery_mv(unsigned mv) { analog_.set_battery_mv(mv); }
    void press(Button b) { matrix_.press(b); }
    void release(Button b) { matrix_.release(b); }
    // Positions of a switch as fitted; 0 for an absent add-on switch.
    static constexpr AddonSwitches kDefaultAddonSwitches = AddonSwitches::ThreeByTwo;
    static int fitted_positions(Switch s, AddonSwitches kind);
    int switch_positions(Switch s) const { return fitted_positions(s, matrix_.fitted()); }
    // False (nothing changes) for a position the switch does not have.
    bool set_switch(Switch s, int position);
    int switch_position(Switch s) const;
    // Which add-on switches are fitted.
    void fit_addon_switches(AddonSwitches kind) { matrix_.fit(kind); }

  private:
    Mcu& mcu_;
    std::shared_ptr<FlashStore> flash_store_;  // kept while this board's chip uses it
    std::unique_ptr<SpiFlash> flash_;
    std::unique_ptr<ModuleSwitch> module_switch_;
    bool usb_connected_ = false;
    Listeners<> usb_listeners_;
    AnalogInputs analog_;
    SwitchPanel switches_;
    ButtonMatrix matrix_;
    bool switch_on_ = true;
    bool latched_ = false;
};

Board& board();
// The flash chip fitted from the next power-on on. Its cells outlive the
// board, so a restart sees what the last run wrote. Until a chip is fitted
// the board has a blank 8 MB EF4017.
void fit_flash(const FlashChip& chip, std::shared_ptr<FlashStore> store);
FlashStore& flash_store();
// Power-on of the whole transmitter: a fresh MCU and board, the module area
// cleared, the firmware's data and bss as linked.
void power_on();

}  // namespace sim
