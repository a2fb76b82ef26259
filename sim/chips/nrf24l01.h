// Nordic NRF24L01 2.4 GHz transceiver, from its data sheet: the SPI commands
// with the status byte, the register map with its reset values, three-level
// TX and RX FIFOs, power-up and settling times in virtual time, Enhanced
// ShockBurst (auto-acknowledge with retransmits, acknowledgement payloads,
// dynamic payload width), and the CE and IRQ pins. What the firmware gets
// wrong is a warning line, never silently accepted.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/mcu/listeners.h"
#include "sim/mcu/scheduler.h"
#include "sim/mcu/spi.h"
#include "sim/peers/air.h"

namespace sim {

class Nrf24l01 : public SpiDevice, public AirRadio {
  public:
    static constexpr Time kPowerUp = us(1500);  // power down to standby
    static constexpr Time kSettle = us(130);    // standby to TX or RX
    enum class Mode : uint8_t { PowerDown, Standby, Tx, AckWait, Rx };

    explicit Nrf24l01(Scheduler& s);
    uint8_t exchange(uint8_t mosi) override;
    void selected(bool on) override;
    // The chip-enable pin.
    void set_ce(bool high);

    bool listening(Tuning& t, Time& since) const override;
    void hear(const AirPacket& p) override;
    void on_transmit(std::function<void(const AirPacket&)> fn) { transmit_.add(std::move(fn)); }
    void on_warning(std::function<void(const std::string&)> fn) { warn_.add(std::move(fn)); }

    // Back doors.
    uint8_t reg(int a) const { return regs_[a & 0x1F]; }
    std::vector<uint8_t> address(int a) const;  // RX_ADDR_P0/P1 or TX_ADDR, as wide as SETUP_AW says
    Mode mode() const { return mode_; }
    bool irq() const;  // the IRQ pin is low while an unmasked flag is set
    size_t tx_fifo() const { return tx_.size(); }
    size_t rx_fifo() const { return rx_.size(); }
    static Tuning tuning_for(uint8_t rf_ch, uint8_t rf_setup, const std::vector<uint8_t>& address);

  private:
    struct Payload {
        std::vector<uint8_t> bytes;
        bool no_ack = false;
    };
    void reset();
    uint8_t status() const;
    void command(uint8_t cmd);
    uint8_t data(int i, uint8_t mosi);  // data byte i of the command
    void write_reg(uint8_t a, uint8_t v);
    void update_mode();
    void start_tx();
    void tx_done();
    void ack_timeout();
    void warn(const std::string& what) const { warn_("NRF24L01 " + what); }
    int aw() const { return (regs_[3] & 3) + 2; }
    Tuning tuning(int addr_reg) const;

    Scheduler& sched_;
    std::array<uint8_t, 0x20> regs_{};
    std::array<std::array<uint8_t, 5>, 3> addr_{};  // RX_ADDR_P0, RX_ADDR_P1, TX_ADDR
    std::deque<Payload> tx_;
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> rx_;  // pipe, payload
    bool ce_ = false;
    Mode mode_ = Mode::PowerDown;
    Time ready_at_ = 0, since_ = 0;
    uint8_t pid_ = 0;
    int retries_ = 0;
    Scheduler::Handle ev_;
    // The SPI transaction.
    int index_ = 0;
    uint8_t cmd_ = 0xFF;
    std::vector<uint8_t> in_;
    Listeners<const AirPacket&> transmit_;
    Listeners<const std::string&> warn_;
};

}  // namespace sim
