/*
 * Models a transmitter as a data register feeding a shift register, timed by the scheduler.
 * write_dr fills the register, load_shifter empties it and schedules char_done one character
 * later, and char_done either loads the next waiting word or sets TC and reports the bytes as one
 * frame. Each load also prompts a DMA request, whose write returns through write_dr and keeps the
 * line busy. Register setters feed settings_changed, which reports line settings apart from the
 * data.
 */
#include "sim/mcu/usart.h"

#include "sim/mcu/mcu.h"

namespace sim {
namespace {
constexpr uint32_t kTxe = 1u << 7, kTc = 1u << 6, kRxne = 1u << 5;
constexpr uint32_t kUe = 1u << 13, kM = 1u << 12, kPce = 1u << 10, kPs = 1u << 9;
constexpr uint32_t kTe = 1u << 3, kRxneie = 1u << 5, kTcie = 1u << 6;
constexpr uint32_t kDmat = 1u << 7, kHdsel = 1u << 3;
// Stop bits in halves, by CR2 STOP.
constexpr int kStopHalves[4] = {2, 1, 4, 3};
constexpr const char* kStopNames[4] = {"1", "0.5", "2", "1.5"};
}  // namespace

void Usart::attach_dma(uint32_t dr_addr) {
    mcu_.dma1.map_register(
        dr_addr, [this] { return read_dr(); },
        [this](uint32_t v) { write_dr(v); });
    // Asking again on channel enable lets DMAT and the channel be switched on in either order.
    mcu_.dma1.on_enable(dma_ch_, [this] { request_dma(); });
}

void Usart::reset() {
    mcu_.sched.cancel(char_ev_);
    mcu_.sched.cancel(dma_ev_);
    sr_ = kTxe | kTc;
    cr1_ = cr2_ = cr3_ = brr_ = 0;
    tdr_full_ = shifting_ = frame_open_ = false;
    pin_fns_();
}

Usart::Settings Usart::settings() const {
    Settings s;
    // Half the divisor is added to round to nearest: 72 MHz with BRR 625 gives 115200, and BRR 0
    // is reported as rate 0.
    s.rate = brr_ ? (mcu_.apb2_hz + brr_ / 2) / brr_ : 0;
    const bool parity = cr1_ & kPce;
    s.bits = ((cr1_ & kM) ? 9 : 8) - (parity ? 1 : 0);
    s.parity = !parity ? 'N' : (cr1_ & kPs) ? 'O' : 'E';
    s.stop = kStopNames[(cr2_ >> 12) & 3u];
    s.half_duplex = cr3_ & kHdsel;
    return s;
}

Time Usart::char_time() const {
    // Counted in half bits so that 0.5 and 1.5 stop bits stay whole: 8 bits with 1 stop bit make 2
    // * 9 + 2 = 20 halves, or 86805 ns with BRR 625 at 72 MHz.
    const uint64_t halves = 2 * (1 + ((cr1_ & kM) ? 9 : 8)) + kStopHalves[(cr2_ >> 12) & 3u];
    const unsigned __int128 num = static_cast<unsigned __int128>(halves) * brr_ * 1000000000ull;
    return static_cast<Time>(num / (2ull * mcu_.apb2_hz));
}

void Usart::set_cr1(uint32_t v) {
    const bool owned = transmitting();
    cr1_ = v;
    if (owned != transmitting()) pin_fns_();
    settings_changed();
    update_irq();
    request_dma();
}
void Usart::set_cr2(uint32_t v) { cr2_ = v; settings_changed(); }
void Usart::set_cr3(uint32_t v) { cr3_ = v; settings_changed(); request_dma(); }
void Usart::set_brr(uint32_t v) { brr_ = v & 0xffff; settings_changed(); }

// Changes made in one burst of register writes are reported once, at the
// microsecond they began.
void Usart::settings_changed() {
    // While a report is armed, later changes join it: the settings are read when it fires, and
    // nothing is reported if they equal the last report.
    if (settings_fns_.empty() || settings_ev_.armed()) return;
    const Time t = mcu_.now();
    settings_ev_ = mcu_.sched.at(t + us(1), [this, t] {
        settings_ev_ = Scheduler::Handle{};
        const Settings s = settings();
        if (reported_once_ && s == reported_) return;
        reported_ = s;
        reported_once_ = true;
        for (const SettingsFn& fn : settings_fns_) fn(t, s);
    });
}

void Usart::write_dr(uint32_t v) {
    if (!transmitting()) return;
    tdr_ = v & 0x1ff;
    tdr_full_ = true;
    // TC stays clear until the line runs dry, while load_shifter sets TXE again at once if the
    // shifter is idle.
    sr_ &= ~(kTxe | kTc);
    if (!shifting_) load_shifter();
}

uint32_t Usart::read_dr() {
    sr_ &= ~kRxne;
    return rdr_;
}

void Usart::load_shifter() {
    shifting_ = true;
    tdr_full_ = false;
    sr_ |= kTxe;
    if (!frame_open_) {
        frame_open_ = true;
        frame_start_ = mcu_.now();
        frame_.clear();
    }
    frame_.push_back(static_cast<uint8_t>(tdr_));
    char_ev_ = mcu_.sched.at(mcu_.now() + char_time(), [this] { char_done(); });
    if (!character_fns_.empty()) {
        const Character c = character(static_cast<uint16_t>(tdr_));
        for (const CharacterFn& fn : character_fns_) fn(c);
    }
    request_dma();
}

// The word as the shift register puts it out: with parity on, its top bit is
// replaced by the parity of the data bits below it.
Usart::Character Usart::character(uint16_t word) const {
    const int width = (cr1_ & kM) ? 9 : 8;
    uint16_t data = word & ((1u << width) - 1);
    if (cr1_ & kPce) {
        data &= (1u << (width - 1)) - 1;
        // With data 0x03 in a 9-bit word, odd parity sets bit 8 to make three ones, while even
        // parity leaves it clear.
        const bool odd = __builtin_popcount(data) & 1;
        if (odd != static_cast<bool>(cr1_ & kPs)) data |= 1u << (width - 1);
    }
    return {mcu_.now(), static_cast<uint16_t>(data << 1), 1 + width, kStopHalves[(cr2_ >> 12) & 3u], brr_,
            mcu_.apb2_hz};
}

void Usart::char_done() {
    char_ev_ = Scheduler::Handle{};
    shifting_ = false;
    // A waiting word starts at this same instant, so the frame stays open and TC stays clear.
    if (tdr_full_ && transmitting()) {
        load_shifter();
        return;
    }
    sr_ |= kTc;
    // A DMA transfer, or a burst of bytes written one by one, is one frame:
    // it ends when the line runs dry.
    if (frame_open_) {
        frame_open_ = false;
        for (const FrameFn& fn : frame_fns_) fn(frame_start_, frame_);
    }
    update_irq();
}

void Usart::receive(uint8_t byte) {
    if (!receiving()) return;
    rdr_ = byte;
    sr_ |= kRxne;
    update_irq();
}

void Usart::update_irq() {
    if (((cr1_ & kTcie) && (sr_ & kTc)) || ((cr1_ & kRxneie) && (sr_ & kRxne))) mcu_.pend_irq(irqn_);
}

void Usart::request_dma() {
    if (dma_ev_.armed() || !(cr3_ & kDmat) || !(sr_ & kTxe) || tdr_full_ || !transmitting()) return;
    if (!mcu_.dma1.enabled(dma_ch_) || mcu_.dma1.channel(dma_ch_).cndtr == 0) return;
    // The transfer runs as its own event rather than inside the caller, which may be load_shifter,
    // so the flags are checked again when it fires.
    dma_ev_ = mcu_.sched.at(mcu_.now(), [this] {
        dma_ev_ = Scheduler::Handle{};
        if ((cr3_ & kDmat) && (sr_ & kTxe) && !tdr_full_) mcu_.dma1.request(dma_ch_);
    });
}

}  // namespace sim
