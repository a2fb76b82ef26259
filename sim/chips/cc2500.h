// TI CC2500 2.4 GHz transceiver, from its data sheet: the SPI header byte
// (read, burst, address), the configuration and status registers with their
// reset values, command strobes and the status byte, the 64-byte TX and RX
// FIFOs with underflow and overflow, the radio state machine with
// calibration and settling times in virtual time, the GDO0/GDO2 outputs
// that drive the module's antenna switch, and packet handling (length byte,
// CRC, whitening, appended status). What the firmware gets wrong is a
// warning line, never silently accepted.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "sim/mcu/listeners.h"
#include "sim/mcu/scheduler.h"
#include "sim/mcu/spi.h"
#include "sim/peers/air.h"

namespace sim {

class Cc2500 : public SpiDevice, public AirRadio {
  public:
    // Status byte state field.
    enum class State : uint8_t {
        Idle = 0, Rx = 1, Tx = 2, FsTxOn = 3, Calibrate = 4, Settling = 5, RxOverflow = 6, TxUnderflow = 7,
    };
    static constexpr double kXtalHz = 26e6;
    static constexpr Time kCalibrate = us(721);   // SCAL, or the automatic calibration
    static constexpr Time kSettle = us(88);       // synthesizer settling before RX or TX
    static constexpr Time kSettleCal = us(809);   // IDLE to RX or TX with calibration

    explicit Cc2500(Scheduler& s);
    uint8_t exchange(uint8_t mosi) override;
    void selected(bool on) override;

    // Air side.
    bool listening(Tuning& t, Time& since) const override;
    void hear(const AirPacket& p) override;
    void on_transmit(std::function<void(const AirPacket&)> fn) { transmit_.add(std::move(fn)); }
    void on_warning(std::function<void(const std::string&)> fn) { warn_.add(std::move(fn)); }
    // The board: which GDO pin enables the power amplifier (the other the
    // receive amplifier).
    void set_pa_on_gdo2(bool v) { pa_on_gdo2_ = v; }

    // Back doors.
    State state() { settle(); return state_; }
    uint8_t reg(int a) const { return regs_[a & 0x3F]; }
    uint8_t patable(int i) const { return patable_[i & 7]; }
    Tuning tuning() const;
    bool gdo(int pin) const;  // 0 or 2, outside a packet
    size_t rx_fifo_bytes() const { return rx_.size(); }
    size_t tx_fifo_bytes() const { return tx_.size(); }
    // Calibrations the synthesizer ran (strobed or automatic).
    unsigned calibrations() const { return calibrations_; }
    // Frequency of a channel for a base frequency word and the spacing fields.
    static uint64_t frequency(uint32_t freq_word, uint8_t chanspc_m, uint8_t chanspc_e, uint8_t channel);
    static uint32_t data_rate(uint8_t drate_m, uint8_t drate_e);
    // The calibration result the chip stores in FSCAL1 for its frequency.
    static uint8_t fscal1_for(uint32_t freq_word, uint8_t channel);

  private:
    void reset();
    void settle();
    void strobe(uint8_t s);
    void go(State transitional, Time len, State next, bool cal);
    void enter(State s);
    void start_tx();
    void end_tx();
    void calibrate();
    uint8_t status(bool read) const;
    uint8_t read_status_reg(uint8_t a) const;
    uint8_t access(uint8_t mosi);
    void write_reg(uint8_t a, uint8_t v);
    void warn(const std::string& what) const;
    bool synth_calibrated() const;
    uint32_t freq_word() const { return (regs_[0x0D] << 16) | (regs_[0x0E] << 8) | regs_[0x0F]; }

    Scheduler& sched_;
    std::array<uint8_t, 0x30> regs_{};
    std::array<uint8_t, 8> patable_{};
    int pa_index_ = 0;
    std::deque<uint8_t> tx_, rx_;
    bool rx_overflow_ = false;
    State state_ = State::Idle, next_ = State::Idle;
    Time until_ = 0, rx_since_ = 0;
    Scheduler::Handle ev_;
    // The SPI transaction: header, then data bytes.
    bool have_header_ = false;
    uint8_t header_ = 0;
    bool in_packet_ = false;
    bool pending_ = false, cal_pending_ = false;
    unsigned calibrations_ = 0;
    bool pa_on_gdo2_ = false;
    Listeners<const AirPacket&> transmit_;
    Listeners<const std::string&> warn_;
};

}  // namespace sim
