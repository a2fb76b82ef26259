/*
 * Models a packet radio driven over SPI, as a state machine that runs in virtual time. A header
 * byte given to exchange() either fires a strobe or opens a register, PATABLE or FIFO access for
 * the bytes that follow. Moves that take time go through go(), which schedules an event, and
 * settle() completes them once they are due. Entering TX builds an AirPacket from the TX FIFO and
 * hands it to the listeners; packets heard land in the RX FIFO. One transition can be pending at a
 * time, so exchange() and hear() call settle() before they look at state_.
 */
#include "sim/chips/cc2500.h"

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {

enum : uint8_t {
    IOCFG2 = 0x00, IOCFG0 = 0x02, SYNC1 = 0x04, SYNC0 = 0x05, PKTLEN = 0x06, PKTCTRL1 = 0x07,
    PKTCTRL0 = 0x08, CHANNR = 0x0A, MDMCFG4 = 0x10, MDMCFG3 = 0x11, MDMCFG2 = 0x12, MDMCFG1 = 0x13,
    MDMCFG0 = 0x14, MCSM1 = 0x17, MCSM0 = 0x18, FREND0 = 0x22, FSCAL1 = 0x25,
    PATABLE = 0x3E, FIFO = 0x3F,
};
enum : uint8_t {
    SRES = 0x30, SFSTXON = 0x31, SCAL = 0x33, SRX = 0x34, STX = 0x35, SIDLE = 0x36, SFRX = 0x3A, SFTX = 0x3B,
};
constexpr size_t kFifo = 64;
constexpr Time kTurnaround = us(10);  // RX to TX or back, calibrated

// Reset values of 0x00..0x2E from the data sheet.
constexpr uint8_t kReset[0x2F] = {
    0x29, 0x2E, 0x3F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x0F, 0x00, 0x5E, 0xC4, 0xEC,
    0x8C, 0x22, 0x02, 0x22, 0xF8, 0x47, 0x07, 0x30, 0x04, 0x36, 0x6C, 0x03, 0x40, 0x91, 0x87, 0x6B,
    0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x20, 0x0D, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B,
};
// Indexed by bits 4 to 6 of MDMCFG1; the reset value 0x22 selects entry 2, which is 4 bytes.
constexpr int kPreambleBytes[8] = {2, 3, 4, 6, 8, 12, 16, 24};

// Output power of the PA table values the protocols use (data sheet table).
double dbm_of(uint8_t pa) {
    struct Row { uint8_t v; double dbm; };
    static constexpr Row rows[] = {{0xFF, 1}, {0xFE, 0}, {0xE7, -2}, {0x97, -4}, {0x57, -10},
                                   {0x46, -12}, {0xA0, -16}, {0x60, -20}, {0x00, -55}};
    for (const Row& r : rows)
        if (r.v == pa) return r.dbm;
    // A value the table lacks, such as the 0xC6 that reset() loads, counts as -30 dBm.
    return -30;
}

// The table is indexed by the number of the State, so its order must follow the enum: Rx (1) gives
// 13, Tx (2) gives 19.
uint8_t marcstate(Cc2500::State s) {
    static constexpr uint8_t m[8] = {1, 13, 19, 18, 8, 4, 17, 22};
    return m[static_cast<int>(s)];
}

}  // namespace

Cc2500::Cc2500(Scheduler& s) : sched_(s) { reset(); }

// Also runs for the SRES strobe. pending_ has to be cleared along with the event, because settle()
// tests the flag and would otherwise still finish the old transition.
void Cc2500::reset() {
    std::copy(std::begin(kReset), std::end(kReset), regs_.begin());
    patable_ = {0xC6, 0, 0, 0, 0, 0, 0, 0};
    tx_.clear();
    rx_.clear();
    rx_overflow_ = in_packet_ = pending_ = false;
    state_ = State::Idle;
    sched_.cancel(ev_);
}

void Cc2500::warn(const std::string& what) const {
    warn_("CC2500 " + what);
}

// The frequency word is shifted left by 2 so that the factor 2^(CHANSPC_E - 2) stays a whole
// number; the sum then counts steps of fxosc / 2^18. The reset word 0x5EC4EC on channel 0 gives
// 2463999877 Hz.
uint64_t Cc2500::frequency(uint32_t freq_word, uint8_t chanspc_m, uint8_t chanspc_e, uint8_t channel) {
    // f = fxosc / 2^16 * (FREQ + CHAN * (256 + CHANSPC_M) * 2^(CHANSPC_E - 2))
    const uint64_t steps = (static_cast<uint64_t>(freq_word) << 2) +
                           ((static_cast<uint64_t>(channel) * (256 + chanspc_m)) << chanspc_e);
    return steps * 26000000ull / (1ull << 18);
}

// Rate = (256 + M) * 2^E * fxosc / 2^28, in 64 bits since the product outgrows 32. The reset
// values M = 0x22 and E = 12 give 115051 bit/s.
uint32_t Cc2500::data_rate(uint8_t drate_m, uint8_t drate_e) {
    return static_cast<uint32_t>(((256ull + drate_m) << drate_e) * 26000000ull >> 28);
}

// 37 and 63 have no common factor, so for one frequency word two channels share a value only if
// their numbers differ by a multiple of 63.
uint8_t Cc2500::fscal1_for(uint32_t freq_word, uint8_t channel) {
    // Any value that differs from channel to channel does: 1..63.
    return static_cast<uint8_t>(1 + (channel * 37u + (freq_word >> 4)) % 63);
}

Tuning Cc2500::tuning() const {
    Tuning t;
    t.freq_hz = frequency(freq_word(), regs_[MDMCFG0], regs_[MDMCFG1] & 3, regs_[CHANNR]);
    t.rate_bps = data_rate(regs_[MDMCFG3], regs_[MDMCFG4] & 0xF);
    const int mode = regs_[MDMCFG2] & 7;
    t.sync = (regs_[SYNC1] << 8) | regs_[SYNC0];
    t.sync_bits = mode == 0 || mode == 4 ? 0 : 16;
    // Packs the modulation into bits 0 to 2, the Manchester flag into bit 3 and the whitening flag
    // into bit 6, so the fields cannot overlap.
    t.format = static_cast<uint8_t>(((regs_[MDMCFG2] >> 4) & 7) | (regs_[PKTCTRL0] & 0x40) | (regs_[MDMCFG2] & 8));
    return t;
}

bool Cc2500::gdo(int pin) const {
    const uint8_t cfg = regs_[pin == 0 ? IOCFG0 : IOCFG2];
    bool level = false;
    if ((cfg & 0x3F) == 0x06) level = in_packet_;  // sync word sent or heard, until the packet's end
    // Bit 6 of the configuration inverts the pin. Functions other than 0x06 count as low, so 0x2F
    // holds the pin low and 0x6F holds it high.
    return level != ((cfg & 0x40) != 0);
}

// Firmware can also satisfy this without a calibration, by writing back an FSCAL1 value it saved
// earlier for the same frequency word and channel.
bool Cc2500::synth_calibrated() const { return regs_[FSCAL1] == fscal1_for(freq_word(), regs_[CHANNR]); }

void Cc2500::calibrate() {
    regs_[FSCAL1] = fscal1_for(freq_word(), regs_[CHANNR]);
    ++calibrations_;
}

// Starts a timed move: the chip shows `transitional` for `len`, then enters `next`. With `cal`
// set, the calibration result appears only at the end, computed from the registers as they stand
// then. A move already pending is replaced.
void Cc2500::go(State transitional, Time len, State next, bool cal) {
    state_ = transitional;
    next_ = next;
    until_ = sched_.now() + len;
    pending_ = true;
    cal_pending_ = cal;
    sched_.cancel(ev_);
    ev_ = sched_.at(until_, [this] { settle(); });
}

// Reached both from the scheduled event and from calls that need the current state. Whichever
// comes first at the due time does the work, and the other finds pending_ false.
void Cc2500::settle() {
    while (pending_ && sched_.now() >= until_) {
        // Cleared before enter(), which may start a packet and set it again through go().
        pending_ = false;
        if (cal_pending_) calibrate();
        cal_pending_ = false;
        // The packet is over, so a GDO pin with function 0x06 must drop before the next state
        // begins.
        if (state_ == State::Tx) in_packet_ = false;
        enter(next_);
    }
}

void Cc2500::enter(State s) {
    state_ = s;
    if (s == State::Rx) rx_since_ = sched_.now();
    // start_tx() may replace the state just set with TxUnderflow.
    if (s == State::Tx) start_tx();
}

void Cc2500::start_tx() {
    const bool variable = (regs_[PKTCTRL0] & 3) == 1;
    // In variable mode the first byte counts the bytes after it, so 26 means 27 bytes in the FIFO.
    // An empty FIFO asks for 1 byte and so ends in the underflow below.
    const size_t len = variable ? (tx_.empty() ? 1 : tx_.front() + 1u) : regs_[PKTLEN];
    if (tx_.size() < len) {
        warn("TX FIFO underflow: " + std::to_string(tx_.size()) + " of " + std::to_string(len) + " bytes");
        tx_.clear();
        state_ = State::TxUnderflow;
        return;
    }
    // Only a warning: the packet still goes out.
    if (!synth_calibrated())
        warn("transmits on channel " + std::to_string(regs_[CHANNR]) + " uncalibrated for it");
    AirPacket p;
    p.chip = "CC2500";
    p.tuning = tuning();
    p.channel = regs_[CHANNR];
    p.power = patable_[regs_[FREND0] & 7];
    p.dbm = dbm_of(static_cast<uint8_t>(p.power));
    p.bytes.assign(tx_.begin(), tx_.begin() + static_cast<long>(len));
    tx_.erase(tx_.begin(), tx_.begin() + static_cast<long>(len));
    p.crc = regs_[PKTCTRL0] & 4;
    const int mode = regs_[MDMCFG2] & 7;
    // Bytes on air: preamble, sync word (4 bytes in modes 3 and 7, which send it twice), packet
    // and CRC. With the reset settings a 27-byte packet takes 4 + 2 + 27 + 2 = 35 bytes, or 280
    // bits, about 2.43 ms at 115051 bit/s.
    const size_t bytes = kPreambleBytes[(regs_[MDMCFG1] >> 4) & 7] + (mode == 3 || mode == 7 ? 4 : mode ? 2 : 0) +
                         len + (p.crc ? 2 : 0);
    p.start = sched_.now();
    p.end = p.start + bytes * 8 * 1000000000ull / std::max<uint32_t>(p.tuning.rate_bps, 1);
    // Has to come before the gdo() calls below, which derive the pin levels from it.
    in_packet_ = true;
    const bool pa = gdo(pa_on_gdo2_ ? 2 : 0), lna = gdo(pa_on_gdo2_ ? 0 : 2);
    if (!pa || lna)
        warn("transmits with the antenna switch not set for transmit (PA " + std::string(pa ? "on" : "off") +
             ", LNA " + (lna ? "on" : "off") + ")");
    // State after the packet, from bits 0 and 1 of MCSM1. Staying in TX runs start_tx() again at
    // once, so the next packet must be in the FIFO by then.
    static constexpr State after[4] = {State::Idle, State::FsTxOn, State::Tx, State::Rx};
    go(State::Tx, p.end - p.start, after[regs_[MCSM1] & 3], false);
    // Listeners are told at the start of the packet, not at its end; by now the FIFO, the state
    // and the end event are already set up.
    transmit_(p);
}

// Writes `t` and `since` only when it returns true.
bool Cc2500::listening(Tuning& t, Time& since) const {
    if (state_ != State::Rx || pending_) return false;
    t = tuning();
    since = rx_since_;
    return true;
}

void Cc2500::hear(const AirPacket& p) {
    settle();
    if (state_ != State::Rx) return;
    const bool variable = (regs_[PKTCTRL0] & 3) == 1;
    // In variable mode PKTLEN is the largest length byte accepted; a longer packet is dropped
    // without a warning.
    if (p.bytes.empty() || (variable && p.bytes[0] > regs_[PKTLEN])) return;
    const bool crc_ok = !(regs_[PKTCTRL0] & 4) || p.crc;
    const bool append = regs_[PKTCTRL1] & 4;
    // The packet is stored whole or not at all. With 27 bytes plus 2 of status, two packets fill
    // 58 of the 64 bytes and a third overflows, leaving the first two readable.
    if (rx_.size() + p.bytes.size() + (append ? 2 : 0) > kFifo) {
        warn("RX FIFO overflow");
        rx_overflow_ = true;
        state_ = State::RxOverflow;
        return;
    }
    rx_.insert(rx_.end(), p.bytes.begin(), p.bytes.end());
    if (append) {
        // RSSI in half dB with a 72 dB offset, after a fixed 40 dB path.
        const int rssi = static_cast<int>((p.dbm - 40 + 72) * 2);
        // A packet sent at 1 dBm gives (1 - 40 + 72) * 2 = 66; one at -55 dBm gives -46, stored as
        // 0xD2.
        rx_.push_back(static_cast<uint8_t>(std::clamp(rssi, -128, 127)));
        rx_.push_back(static_cast<uint8_t>((crc_ok ? 0x80 : 0) | 0x20));
    }
    switch ((regs_[MCSM1] >> 2) & 3) {
    case 0: state_ = State::Idle; break;
    case 1: state_ = State::FsTxOn; break;
    case 2: go(State::Settling, kTurnaround, State::Tx, false); break;
    // Staying in RX restarts the listening time, so `since` in listening() counts from this
    // packet.
    default: rx_since_ = sched_.now(); break;
    }
}

void Cc2500::strobe(uint8_t s) {
    const bool autocal = ((regs_[MCSM0] >> 4) & 3) == 1 || ((regs_[MCSM0] >> 4) & 3) == 3;
    // Taken before the switch, since the cases below change state_. Automatic calibration applies
    // only to moves out of IDLE; moves between RX, TX and FSTXON just take the turnaround time.
    const bool idle = state_ == State::Idle;
    switch (s) {
    case SRES: reset(); break;
    case SFSTXON:
        if (idle) go(State::Settling, autocal ? kSettleCal : kSettle, State::FsTxOn, autocal);
        break;
    case SCAL:
        if (idle) go(State::Calibrate, kCalibrate, State::Idle, true);
        else warn("SCAL outside IDLE");
        break;
    case SRX:
    case STX: {
        const State to = s == SRX ? State::Rx : State::Tx;
        // Strobing the state the chip is already in does nothing, so a second STX does not restart
        // a packet.
        if (state_ == to) break;
        if (idle) go(State::Settling, autocal ? kSettleCal : kSettle, to, autocal);
        else if (state_ == State::Rx || state_ == State::Tx || state_ == State::FsTxOn)
            go(State::Settling, kTurnaround, to, false);
        else warn(std::string(s == SRX ? "SRX" : "STX") + " while calibrating, settling or in a FIFO error");
        break;
    }
    // Works from every state and takes effect at once. The FIFOs keep their bytes, and
    // rx_overflow_ stays set until SFRX or a reset.
    case SIDLE:
        if (state_ == State::Tx && pending_) warn("SIDLE cuts a packet short");
        sched_.cancel(ev_);
        pending_ = in_packet_ = false;
        state_ = State::Idle;
        break;
    case SFRX:
        if (idle || state_ == State::RxOverflow) {
            rx_.clear();
            rx_overflow_ = false;
            if (!idle) state_ = State::Idle;
        } else {
            warn("SFRX outside IDLE");
        }
        break;
    case SFTX:
        if (idle || state_ == State::TxUnderflow) {
            tx_.clear();
            if (!idle) state_ = State::Idle;
        } else {
            warn("SFTX outside IDLE");
        }
        break;
    default: break;  // SXOFF, SPWD, SWOR, SWORRST, SNOP: nothing this model needs
    }
}

// State in bits 4 to 6, and in the low four bits the RX bytes waiting or the TX space free, capped
// at 15. In IDLE with 60 bytes in the TX FIFO a write header returns 0x04.
uint8_t Cc2500::status(bool read) const {
    const size_t n = read ? rx_.size() : kFifo - tx_.size();
    return static_cast<uint8_t>((static_cast<int>(state_) << 4) | std::min<size_t>(n, 15));
}

uint8_t Cc2500::read_status_reg(uint8_t a) const {
    switch (a) {
    case 0x30: return 0x80;  // PARTNUM
    case 0x31: return 0x03;  // VERSION
    case 0x33: return 0x20;  // LQI
    case 0x34: return 0x40;  // RSSI
    case 0x35: return marcstate(state_);
    case 0x38: return in_packet_ ? 0x08 : 0;  // PKTSTATUS: sync seen
    case 0x3A: return static_cast<uint8_t>((state_ == State::TxUnderflow ? 0x80 : 0) | tx_.size());
    // The count is capped at 0x7F to keep bit 7 for the overflow flag.
    case 0x3B: return static_cast<uint8_t>((rx_overflow_ ? 0x80 : 0) | std::min<size_t>(rx_.size(), 0x7F));
    default: return 0;
    }
}

void Cc2500::write_reg(uint8_t a, uint8_t v) {
    if (a > 0x2E) return;
    // The warning does not stop the write; the new channel is stored all the same.
    if (a == CHANNR && v != regs_[a] && (state_ == State::Tx || state_ == State::Rx))
        warn("CHANNR changed while in " + std::string(state_ == State::Tx ? "TX" : "RX"));
    regs_[a] = v;
}

uint8_t Cc2500::access(uint8_t mosi) {
    const uint8_t a = header_ & 0x3F;
    const bool read = header_ & 0x80, burst = header_ & 0x40;
    uint8_t miso = status(read);
    if (a < 0x30) {
        if (read) miso = a <= 0x2E ? regs_[a] : 0;
        else write_reg(a, mosi);
        // A burst advances the address kept in header_ and stops at 0x2F, where reads give 0 and
        // writes are dropped, so it never runs on into the strobe addresses.
        if (burst) header_ = static_cast<uint8_t>((header_ & 0xC0) | std::min(a + 1, 0x2F));
    } else if (a == PATABLE) {
        if (read) miso = patable_[pa_index_ & 7];
        else patable_[pa_index_ & 7] = mosi;
        // Advances on reads and writes alike and wraps after 8 entries; selected() sets it back to
        // 0.
        ++pa_index_;
    } else if (a == FIFO) {
        if (read) {
            if (rx_.empty()) {
                warn("RX FIFO read while empty");
                miso = 0;
            } else {
                miso = rx_.front();
                rx_.pop_front();
            }
        } else if (state_ != State::Idle && state_ != State::FsTxOn) {
            warn("TX FIFO written outside IDLE");
        } else if (tx_.size() >= kFifo) {
            warn("TX FIFO overflow");
        } else {
            tx_.push_back(mosi);
        }
    } else {
        miso = read_status_reg(a);
        // Ends the access even with the burst bit set, since at these addresses that bit only
        // tells a status register from a strobe. The next byte is a new header.
        have_header_ = false;
        return miso;
    }
    if (!burst) have_header_ = false;
    return miso;
}

uint8_t Cc2500::exchange(uint8_t mosi) {
    settle();
    if (have_header_) return access(mosi);
    const uint8_t a = mosi & 0x3F;
    // Taken before the strobe runs, so the answer to a strobe shows the state the chip was in
    // before it.
    const uint8_t st = status(mosi & 0x80);
    if (a >= 0x30 && a <= 0x3D && !(mosi & 0x40)) {
        strobe(a);
        return st;
    }
    header_ = mosi;
    have_header_ = true;
    return st;
}

// Deselecting abandons a half-finished access, so the next frame starts with a header.
void Cc2500::selected(bool on) {
    if (on) return;
    have_header_ = false;
    pa_index_ = 0;
}

}  // namespace sim
