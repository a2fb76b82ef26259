// GPIO port model: pin configuration, output latch, the levels the board
// drives onto inputs, and listeners that see every change of a pin's level.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

class GpioPort {
  public:
    using Listener = std::function<void(int pin, bool level)>;
    enum class Kind : uint8_t { Analog, Floating, Pull, Output, AltFn };

    void configure(uint8_t mode, uint8_t cnf, uint16_t pins);
    void write_odr(uint16_t value);
    uint16_t odr() const { return odr_; }
    uint16_t idr() const { return levels(); }
    Kind kind(int pin) const { return kind_[pin]; }
    bool open_drain(int pin) const { return open_drain_ & (1u << pin); }
    // The board drives (or releases) an input.
    void drive(int pin, bool level);
    void release(int pin);
    // Of `pins`, drives those in `low` low and releases the others, at once.
    void drive_low(uint16_t pins, uint16_t low);
    // A peripheral drives an alternate-function output.
    void set_af_level(int pin, bool level);
    bool level(int pin) const { return levels() & (1u << pin); }
    void listen(Listener l) { listeners_.push_back(std::move(l)); }
    // Told after every change the MCU makes (configuration or output latch),
    // whether or not a level changed: for wiring that follows what the MCU
    // drives rather than what the pins read.
    void on_mcu_write(std::function<void()> fn) { writers_.push_back(std::move(fn)); }
    // Pins the MCU itself pulls low (outputs with their latch at 0).
    uint16_t mcu_low_pins() const { return out_mask_ & ~odr_; }

  private:
    void update(uint16_t before);
    void mcu_wrote();
    // Whole-port bit arithmetic: every preemption point may ask for a level.
    uint16_t levels() const {
        const uint16_t board_low = driven_ & ~drive_level_;
        uint16_t v = (out_mask_ & odr_) | (af_mask_ & af_level_);
        v |= pull_mask_ & ((driven_ & drive_level_) | (~driven_ & odr_));
        v |= static_cast<uint16_t>(~(out_mask_ | af_mask_ | pull_mask_)) & driven_ & drive_level_;
        // An open-drain output only pulls low; the board may still pull it down.
        v &= ~(open_drain_ & (out_mask_ | af_mask_) & board_low);
        return v;
    }
    Kind kind_[16] = {Kind::Floating, Kind::Floating, Kind::Floating, Kind::Floating,
                      Kind::Floating, Kind::Floating, Kind::Floating, Kind::Floating,
                      Kind::Floating, Kind::Floating, Kind::Floating, Kind::Floating,
                      Kind::Floating, Kind::Floating, Kind::Floating, Kind::Floating};
    uint16_t open_drain_ = 0;
    uint16_t out_mask_ = 0, af_mask_ = 0, pull_mask_ = 0;  // pins of each kind
    uint16_t odr_ = 0;
    uint16_t driven_ = 0;      // pins the board drives
    uint16_t drive_level_ = 0;
    uint16_t af_level_ = 0;
    std::vector<Listener> listeners_;
    std::vector<std::function<void()>> writers_;
};

}  // namespace sim
