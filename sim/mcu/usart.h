// USART model: characters take their time on the wire from BRR and the frame
// format; the transmit data register feeds the shift register, raises DMA
// requests while DMAT is set, and TC follows the last stop bit. Observers see
// line-settings changes, every DMA transfer (or burst of bytes written one
// by one) as it went out and, for a trace, every character's bits.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/mcu/listeners.h"
#include "sim/mcu/scheduler.h"

namespace sim {

class Mcu;

class Usart {
  public:
    struct Settings {
        uint32_t rate = 0;
        int bits = 8;          // data bits, parity excluded
        char parity = 'N';     // N, E or O
        const char* stop = "1";
        bool half_duplex = false;
        bool operator==(const Settings&) const = default;
    };
    // A character as it leaves on TX: its bits in order (start, data least
    // significant first, parity), then its stop bits, high.
    struct Character {
        Time start;
        uint16_t levels;  // bit 0 first; the start bit is 0
        int bits;         // bits in `levels`
        int stop_halves;  // stop bits, in half bits
        uint32_t brr, pclk_hz;
        // The edge `halves` half bits after the start (one bit is BRR counts).
        Time at(unsigned halves) const {
            return start + static_cast<Time>(uint64_t{halves} * brr * 1000000000ull / (2ull * pclk_hz));
        }
    };
    using FrameFn = std::function<void(Time first_start_bit, const std::vector<uint8_t>& bytes)>;
    using SettingsFn = std::function<void(Time, const Settings&)>;
    using CharacterFn = std::function<void(const Character&)>;

    Usart(Mcu& m, int irqn, int dma_channel) : mcu_(m), irqn_(irqn), dma_ch_(dma_channel) {}
    // Hooks this USART into the DMA controller; `dr_addr` is its data register.
    void attach_dma(uint32_t dr_addr);

    uint32_t sr() const { return sr_; }
    uint32_t cr1() const { return cr1_; }
    uint32_t cr2() const { return cr2_; }
    uint32_t cr3() const { return cr3_; }
    uint32_t brr() const { return brr_; }
    void set_cr1(uint32_t v);
    void set_cr2(uint32_t v);
    void set_cr3(uint32_t v);
    void set_brr(uint32_t v);
    void write_dr(uint32_t v);
    uint32_t read_dr();
    void reset();

    bool enabled() const { return cr1_ & (1u << 13); }
    bool transmitting() const { return enabled() && (cr1_ & (1u << 3)); }
    bool receiving() const { return enabled() && (cr1_ & (1u << 2)); }
    Settings settings() const;
    // Length of one character on the wire.
    Time char_time() const;

    // Back door: a byte arrives on the receive line (it lands now).
    void receive(uint8_t byte);
    // Observers are added; each sees every frame and settings change.
    void on_frame(FrameFn fn) { frame_fns_.push_back(std::move(fn)); }
    void on_settings(SettingsFn fn) { settings_fns_.push_back(std::move(fn)); }
    // Each character as its start bit begins (for traces of the pin).
    void on_character(CharacterFn fn) { character_fns_.push_back(std::move(fn)); }
    // Told when the transmitter's ownership of the pin changes.
    void on_pin_owner(std::function<void()> fn) { pin_fns_.add(std::move(fn)); }

  private:
    void load_shifter();
    void char_done();
    void update_irq();
    void request_dma();
    void settings_changed();
    Character character(uint16_t word) const;
    Mcu& mcu_;
    int irqn_, dma_ch_;
    uint32_t sr_ = 0xc0, cr1_ = 0, cr2_ = 0, cr3_ = 0, brr_ = 0;
    uint32_t tdr_ = 0, rdr_ = 0;
    bool tdr_full_ = false, shifting_ = false;
    Scheduler::Handle char_ev_, dma_ev_, settings_ev_;
    Settings reported_;
    bool reported_once_ = false;
    std::vector<uint8_t> frame_;
    Time frame_start_ = 0;
    bool frame_open_ = false;
    std::vector<FrameFn> frame_fns_;
    std::vector<SettingsFn> settings_fns_;
    std::vector<CharacterFn> character_fns_;
    Listeners<> pin_fns_;
};

}  // namespace sim
