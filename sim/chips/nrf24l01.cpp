/*
 * Models a packet radio with acknowledgements and retries, driven over SPI and the CE pin. The
 * first byte of a frame is the command and later bytes are its data, but payloads enter or leave
 * the FIFOs only when the chip is deselected. update_mode() works out the mode from CONFIG, CE and
 * the TX FIFO, and is called after changes to them that may start or stop work. A transmission
 * runs through start_tx() and tx_done(), then waits for hear() or ack_timeout() if it wants an
 * acknowledgement. ev_ holds the one timer that all these steps share.
 */
#include "sim/chips/nrf24l01.h"

#include <algorithm>

namespace sim {
namespace {

enum : uint8_t {
    CONFIG = 0x00, EN_AA = 0x01, SETUP_AW = 0x03, SETUP_RETR = 0x04, RF_CH = 0x05, RF_SETUP = 0x06, STATUS = 0x07,
    OBSERVE_TX = 0x08, RX_ADDR_P0 = 0x0A, RX_ADDR_P1 = 0x0B, TX_ADDR = 0x10, FIFO_STATUS = 0x17, DYNPD = 0x1C,
    FEATURE = 0x1D,
};
enum : uint8_t { RX_DR = 0x40, TX_DS = 0x20, MAX_RT = 0x10 };
constexpr size_t kFifo = 3;
constexpr uint8_t kReset[0x20] = {0x08, 0x3F, 0x03, 0x03, 0x03, 0x02, 0x0F, 0x0E, 0, 0, 0, 0, 0xC3, 0xC4, 0xC5, 0xC6,
                                  0, 0, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0};

// Slot in addr_ for the registers that hold whole addresses, or -1 for those kept as single bytes
// in regs_.
int addr_slot(uint8_t a) { return a == RX_ADDR_P0 ? 0 : a == RX_ADDR_P1 ? 1 : a == TX_ADDR ? 2 : -1; }

}  // namespace

Nrf24l01::Nrf24l01(Scheduler& s) : sched_(s) { reset(); }

void Nrf24l01::reset() {
    std::copy(std::begin(kReset), std::end(kReset), regs_.begin());
    addr_[0] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
    addr_[1] = {0xC2, 0xC2, 0xC2, 0xC2, 0xC2};
    addr_[2] = addr_[0];
}

Tuning Nrf24l01::tuning_for(uint8_t rf_ch, uint8_t rf_setup, const std::vector<uint8_t>& address) {
    Tuning t;
    t.freq_hz = (2400ull + rf_ch) * 1000000ull;
    t.rate_bps = rf_setup & 0x20 ? 250000 : rf_setup & 0x08 ? 2000000 : 1000000;
    for (size_t i = 0; i < address.size(); ++i) t.sync |= static_cast<uint64_t>(address[i]) << (8 * i);
    t.sync_bits = static_cast<uint8_t>(8 * address.size());
    t.format = 0x80;  // GFSK, Enhanced ShockBurst framing
    return t;
}

std::vector<uint8_t> Nrf24l01::address(int a) const {
    const int slot = addr_slot(static_cast<uint8_t>(a));
    if (slot < 0) return {};
    return std::vector<uint8_t>(addr_[slot].begin(), addr_[slot].begin() + aw());
}

Tuning Nrf24l01::tuning(int addr_reg) const { return tuning_for(regs_[RF_CH] & 0x7F, regs_[RF_SETUP], address(addr_reg)); }

uint8_t Nrf24l01::status() const {
    // Pipe number 7 means the RX FIFO is empty, so an idle chip with no flags set reads 0x0E.
    const uint8_t pipe = rx_.empty() ? 7 : rx_.front().first;
    return static_cast<uint8_t>((regs_[STATUS] & 0x70) | pipe << 1 | (tx_.size() >= kFifo ? 1 : 0));
}

// The mask bits in CONFIG sit at the same positions as the flags in STATUS; a set mask bit keeps
// its flag off the interrupt line.
bool Nrf24l01::irq() const { return (regs_[STATUS] & 0x70 & ~(regs_[CONFIG] & 0x70)) != 0; }

void Nrf24l01::set_ce(bool high) {
    ce_ = high;
    update_mode();
}

void Nrf24l01::update_mode() {
    const Time now = sched_.now();
    if (!(regs_[CONFIG] & 2)) {
        mode_ = Mode::PowerDown;
        sched_.cancel(ev_);
        return;
    }
    if (mode_ == Mode::PowerDown) {
        mode_ = Mode::Standby;
        ready_at_ = now + kPowerUp;
    }
    // A packet under way, or its wait for an acknowledgement, is not disturbed by CE or register
    // writes; only clearing the power bit above stops it.
    if (mode_ == Mode::Tx || mode_ == Mode::AckWait) return;
    const Time start = std::max(now, ready_at_) + kSettle;
    if (!ce_) {
        mode_ = Mode::Standby;
    } else if (regs_[CONFIG] & 1) {
        // The settling time starts only on entry to RX, so register writes while receiving do not
        // restart it.
        if (mode_ != Mode::Rx) since_ = start;
        mode_ = Mode::Rx;
    } else {
        mode_ = Mode::Standby;
        // MAX_RT holds back further sending until the firmware clears it, and an armed event means
        // a start is already on its way.
        if (!tx_.empty() && !(regs_[STATUS] & MAX_RT) && !ev_.armed())
            ev_ = sched_.at(start, [this] {
                ev_ = {};
                start_tx();
            });
    }
}

void Nrf24l01::start_tx() {
    // CE, CONFIG or the FIFO may have changed since the event was scheduled, so the conditions are
    // checked again.
    if (tx_.empty() || mode_ != Mode::Standby || (regs_[CONFIG] & 1) || !ce_) return update_mode();
    const Payload& pl = tx_.front();
    AirPacket p;
    p.chip = "NRF24L01";
    p.tuning = tuning(TX_ADDR);
    p.channel = regs_[RF_CH] & 0x7F;
    p.power = (regs_[RF_SETUP] >> 1) & 3;
    p.dbm = -18 + 6 * p.power;
    p.bytes = pl.bytes;
    p.crc = regs_[CONFIG] & 8;
    const bool no_ack = pl.no_ack || !(regs_[EN_AA] & 1);
    // Payload length from bit 3 up, packet id in bits 1 and 2, no-acknowledge flag in bit 0: 10
    // bytes with id 2 and an acknowledgement wanted give 80 + 4 = 84.
    p.control = static_cast<int>(pl.bytes.size() << 3 | pid_ << 1 | (no_ack ? 1 : 0));
    // Preamble, address, 9 control bits, payload and CRC. A 5-byte address, 10 bytes and a 2-byte
    // CRC make 8 + 40 + 9 + 80 + 16 = 153 bits, or 153 us at 1 Mbit/s.
    const size_t bits = 8 + 8 * aw() + 9 + 8 * pl.bytes.size() + (p.crc ? (regs_[CONFIG] & 4 ? 16 : 8) : 0);
    p.start = sched_.now();
    p.end = p.start + bits * 1000000000ull / p.tuning.rate_bps;
    mode_ = Mode::Tx;
    if (!no_ack && address(RX_ADDR_P0) != address(TX_ADDR))
        warn("waits for an acknowledgement on pipe 0 whose address is not the TX address");
    ev_ = sched_.at(p.end, [this] {
        ev_ = {};
        tx_done();
    });
    transmit_(p);
}

void Nrf24l01::tx_done() {
    const bool no_ack = tx_.front().no_ack || !(regs_[EN_AA] & 1);
    // The payload stays at the front of the FIFO while waiting, so that a retry can send it again.
    if (!no_ack) {
        mode_ = Mode::AckWait;
        since_ = sched_.now();
        // The upper four bits count steps of 250 us from one: the reset value 0x03 waits 250 us
        // and allows 3 retries.
        const Time ard = us(250) * ((regs_[SETUP_RETR] >> 4) + 1);
        ev_ = sched_.at(sched_.now() + ard, [this] {
            ev_ = {};
            ack_timeout();
        });
        return;
    }
    tx_.pop_front();
    regs_[STATUS] |= TX_DS;
    // The id moves on only when a payload is finished; retries keep it, which lets a receiver
    // recognise a repeat.
    pid_ = (pid_ + 1) & 3;
    mode_ = Mode::Standby;
    update_mode();
}

void Nrf24l01::ack_timeout() {
    mode_ = Mode::Standby;
    if (retries_ < (regs_[SETUP_RETR] & 0xF)) {
        ++retries_;
        regs_[OBSERVE_TX] = static_cast<uint8_t>((regs_[OBSERVE_TX] & 0xF0) | retries_);
        start_tx();
        return;
    }
    // Out of retries: the payload stays queued, and clearing MAX_RT through write_reg() sends it
    // again with a fresh set of retries if CE is still high.
    regs_[STATUS] |= MAX_RT;
    // The upper half counts lost packets and stops at 15; the lower half holds the retries of this
    // one.
    regs_[OBSERVE_TX] = static_cast<uint8_t>(std::min(15, (regs_[OBSERVE_TX] >> 4) + 1) << 4 | retries_);
    retries_ = 0;
}

bool Nrf24l01::listening(Tuning& t, Time& since) const {
    if (mode_ == Mode::AckWait) {
        t = tuning(RX_ADDR_P0);
    } else if (mode_ == Mode::Rx && sched_.now() >= since_) {
        t = tuning(RX_ADDR_P0);
    } else {
        return false;
    }
    since = since_;
    return true;
}

void Nrf24l01::hear(const AirPacket& p) {
    if (p.control < 0 || p.crc != static_cast<bool>(regs_[CONFIG] & 8)) return;
    if (mode_ == Mode::AckWait) {
        // Stops the wait first; otherwise ack_timeout() would still fire for a payload already
        // removed.
        sched_.cancel(ev_);
        tx_.pop_front();
        regs_[STATUS] |= TX_DS;
        retries_ = 0;
        pid_ = (pid_ + 1) & 3;
        if (!p.bytes.empty()) {
            if (rx_.size() < kFifo) {
                rx_.push_back({0, p.bytes});
                regs_[STATUS] |= RX_DR;
            } else {
                warn("RX FIFO full: an acknowledgement payload is lost");
            }
        }
        mode_ = Mode::Standby;
        update_mode();
    } else if (mode_ == Mode::Rx && rx_.size() < kFifo) {
        rx_.push_back({0, p.bytes});
        regs_[STATUS] |= RX_DR;
    }
}

void Nrf24l01::write_reg(uint8_t a, uint8_t v) {
    if (a == STATUS) {
        // Writing a 1 clears a flag: 0x20 clears TX_DS and leaves the other two.
        regs_[STATUS] &= static_cast<uint8_t>(~(v & 0x70));
    } else if (a == CONFIG) {
        if (ce_ && ((regs_[CONFIG] ^ v) & 1) && (mode_ == Mode::Tx || mode_ == Mode::AckWait))
            warn("CONFIG turns TX into RX while a packet is under way");
        regs_[CONFIG] = v;
    } else if (a != FIFO_STATUS && a != OBSERVE_TX && a != 0x09) {
        regs_[a] = v;
    }
    // Run after every write, because setting the power bit or clearing MAX_RT can let a waiting
    // payload go.
    update_mode();
}

void Nrf24l01::command(uint8_t cmd) {
    if (cmd == 0xE1) {
        if (mode_ == Mode::Tx || mode_ == Mode::AckWait) warn("FLUSH_TX while a packet is under way");
        tx_.clear();
        sched_.cancel(ev_);
        if (mode_ == Mode::Tx || mode_ == Mode::AckWait) mode_ = Mode::Standby;
    } else if (cmd == 0xE2) {
        rx_.clear();
    }
}

uint8_t Nrf24l01::data(int i, uint8_t mosi) {
    if (cmd_ < 0x20) {
        const int slot = addr_slot(cmd_);
        if (slot >= 0) return i < 5 ? addr_[slot][i] : 0;
        if (cmd_ == STATUS) return status();
        if (cmd_ == FIFO_STATUS)
            return static_cast<uint8_t>((tx_.size() >= kFifo ? 0x20 : 0) | (tx_.empty() ? 0x10 : 0) |
                                        (rx_.size() >= kFifo ? 2 : 0) | (rx_.empty() ? 1 : 0));
        return regs_[cmd_];
    }
    if (cmd_ < 0x40) {
        const uint8_t a = cmd_ & 0x1F;
        const int slot = addr_slot(a);
        if (slot >= 0) {
            if (i < 5) addr_[slot][i] = mosi;
        } else if (i == 0) {
            write_reg(a, mosi);
        }
        return 0;
    }
    if (cmd_ == 0x61) {
        if (rx_.empty()) return 0;
        // Only reads the payload; selected() removes it at the end of the frame, even if just part
        // of it was read.
        const std::vector<uint8_t>& b = rx_.front().second;
        return i < static_cast<int>(b.size()) ? b[i] : 0;
    }
    if (cmd_ == 0x60) return rx_.empty() ? 0 : static_cast<uint8_t>(rx_.front().second.size());
    in_.push_back(mosi);
    return 0;
}

uint8_t Nrf24l01::exchange(uint8_t mosi) {
    const int n = index_++;
    if (n == 0) {
        cmd_ = mosi;
        // Taken before the command acts, so the answer to a flush shows the FIFOs as they were.
        const uint8_t st = status();
        command(mosi);
        return st;
    }
    return data(n - 1, mosi);
}

void Nrf24l01::selected(bool on) {
    if (on) {
        index_ = 0;
        in_.clear();
        return;
    }
    // A select with no bytes must do nothing, since cmd_ still holds the previous command and
    // would run again.
    if (index_ == 0) return;
    if (cmd_ == 0xA0 || cmd_ == 0xB0) {
        if (!(regs_[CONFIG] & 2)) warn("payload written while powered down");
        if (tx_.size() >= kFifo) warn("TX FIFO overflow");
        else if (in_.empty() || in_.size() > 32) warn("payload of " + std::to_string(in_.size()) + " bytes");
        else tx_.push_back({in_, cmd_ == 0xB0});
        // With CE already high, this starts the settling time for the new payload.
        update_mode();
    } else if (cmd_ == 0x61) {
        if (rx_.empty()) warn("R_RX_PAYLOAD with the RX FIFO empty");
        else rx_.pop_front();
    }
    index_ = 0;
}

}  // namespace sim
