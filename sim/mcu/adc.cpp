#include "sim/mcu/adc.h"

#include <cstring>

#include "sim/mcu/mcu.h"

namespace sim {
namespace {
constexpr uint32_t kEoc = 1u << 1, kStrt = 1u << 4;
constexpr uint32_t kScan = 1u << 8;
constexpr uint32_t kAdon = 1u << 0, kCont = 1u << 1, kCal = 1u << 2, kRstcal = 1u << 3;
constexpr uint32_t kDma = 1u << 8, kExtsel = 7u << 17, kExttrig = 1u << 20;
constexpr uint32_t kSwstart = 1u << 22, kTsvrefe = 1u << 23;
constexpr uint32_t kDataRegister = 0x4001244Cu;
constexpr int kDmaChannel = 1;
constexpr uint32_t kApb2Adc1 = 1u << 9;
// Sample times in half ADC clocks, by SMPR field value.
constexpr uint32_t kSampleHalfCycles[8] = {3, 15, 27, 57, 83, 111, 143, 479};
constexpr uint32_t kConversionHalfCycles = 25;
constexpr uint32_t kCalibrationCycles = 83, kResetCalibrationCycles = 4;
}  // namespace

Adc::Adc(Mcu& m) : mcu_(m) {
    mcu_.dma1.map_register(kDataRegister, [this] { return read_dr(); }, nullptr);
}

void Adc::reset() {
    stop();
    mcu_.sched.cancel(cal_ev_);
    sr_ = cr1_ = cr2_ = dr_ = 0;
    smpr_[0] = smpr_[1] = 0;
    sqr_[0] = sqr_[1] = sqr_[2] = 0;
    slots_valid_ = false;
}

bool Adc::clocked() const { return mcu_.clock_enables[1] & kApb2Adc1; }

void Adc::set_cr2(uint32_t v) {
    fixed_valid_ = false;  // TSVREFE turns the internal channels on or off
    if (!clocked()) return;
    const uint32_t old = cr2_;
    cr2_ = v & ~kSwstart;
    if (!(v & kAdon)) {
        stop();
        return;
    }
    if (!(old & kAdon)) return;  // wakes up only
    if ((v & kCal) && !(old & kCal)) finish_later(kCal, kCalibrationCycles);
    if ((v & kRstcal) && !(old & kRstcal)) finish_later(kRstcal, kResetCalibrationCycles);
    // A rewrite of ADON alone, or SWSTART with the software trigger selected.
    const bool adon_rewrite = (v & ~kSwstart) == old;
    const bool swstart = (v & kSwstart) && (v & kExttrig) && (v & kExtsel) == kExtsel;
    if (adon_rewrite || swstart) start();
}

uint32_t Adc::read_dr() {
    sr_ &= ~kEoc;
    return dr_;
}

int Adc::sequence_length() const { return static_cast<int>((sqr_[0] >> 20) & 0xfu) + 1; }

int Adc::sequence_channel(int slot) const {
    const uint32_t reg = sqr_[2 - slot / 6];
    return static_cast<int>((reg >> (5 * (slot % 6))) & 0x1fu);
}

Time Adc::conversion_time(int channel) const {
    const uint32_t field = channel >= 10 ? (smpr_[0] >> (3 * (channel - 10))) & 7u : (smpr_[1] >> (3 * channel)) & 7u;
    const uint64_t half_cycles = kSampleHalfCycles[field] + kConversionHalfCycles;
    const uint64_t hz = mcu_.apb2_hz / mcu_.adc_prescaler;
    return (half_cycles * 1000000000ull + hz) / (2 * hz);
}

void Adc::refresh_slots() {
    if (slots_valid_ && slots_apb2_hz_ == mcu_.apb2_hz && slots_prescaler_ == mcu_.adc_prescaler) return;
    for (int i = 0; i < kSlots; ++i) {
        slots_[i].channel = sequence_channel(i);
        slots_[i].time = conversion_time(slots_[i].channel);
    }
    length_ = (cr1_ & kScan) ? sequence_length() : 1;
    sequence_time_ = 0;
    for (int i = 0; i < length_; ++i) sequence_time_ += slots_[i].time;
    slots_apb2_hz_ = mcu_.apb2_hz;
    slots_prescaler_ = mcu_.adc_prescaler;
    slots_valid_ = true;
    fixed_valid_ = false;
}

uint16_t Adc::sample(int channel) {
    if (channel >= kChannels) return 0;
    if (channel < 16) return input_[channel];
    if (!(cr2_ & kTsvrefe)) return 0;
    // A few codes of thermal noise on the internal channels, repeatable.
    noise_ = noise_ * 1664525u + 1013904223u;
    const int wobble = static_cast<int>(noise_ >> 29) - 4;
    return static_cast<uint16_t>((channel == 16 ? kTemperatureCode : kVrefintCode) + wobble);
}

void Adc::start() {
    if (running_) return;
    running_ = true;
    slot_ = 0;
    sr_ |= kStrt;
    refresh_slots();
    next_ = mcu_.now() + slots_[0].time;
}

// The hot loop of the whole emulator: tens of thousands of conversions a
// simulated second. Nothing here can change the control bits or the inputs,
// so each slot's result is fixed (but for the noise of the internal
// channels): whole sequences are copied, and the results go to DMA in
// batches.
void Adc::convert_until(Time t) {
    refresh_slots();
    if (!fixed_valid_) {
        noisy_ = false;
        for (int i = 0; i < length_; ++i) {
            const int channel = slots_[i].channel;
            if (channel >= 16 && channel < kChannels && (cr2_ & kTsvrefe)) noisy_ = true;
            else fixed_[i] = sample(channel);
        }
        fixed_valid_ = true;
    }
    const bool dma = cr2_ & kDma, cont = cr2_ & kCont, noisy = noisy_;
    const uint16_t* fixed = fixed_;
    constexpr int kBatch = 64;
    uint16_t results[kBatch];
    Time next = next_;
    int slot = slot_, n = 0;
    auto hand_over = [&] {
        dr_ = results[n - 1];
        sr_ |= kEoc;
        // The channel reading DR clears EOC, as a read by software would.
        if (dma && mcu_.dma1.deliver(kDmaChannel, kDataRegister, results, n) == n) sr_ &= ~kEoc;
        n = 0;
    };
    while (next <= t) {
        if (n > kBatch - kSlots) hand_over();  // room for a whole sequence
        if (slot == 0 && cont && !noisy && next + sequence_time_ - slots_[0].time <= t) {
            std::memcpy(results + n, fixed, length_ * sizeof *fixed);
            n += length_;
            next += sequence_time_;
            continue;
        }
        results[n++] = noisy ? sample(slots_[slot].channel) : fixed[slot];
        if (++slot >= length_) {
            slot = 0;
            if (!cont) {
                running_ = false;
                break;
            }
        }
        next += slots_[slot].time;
    }
    if (n) hand_over();
    next_ = next;
    slot_ = slot;
}

void Adc::stop() { running_ = false; }

void Adc::finish_later(uint32_t bit, uint32_t adc_cycles) {
    const uint64_t hz = mcu_.apb2_hz / mcu_.adc_prescaler;
    mcu_.sched.cancel(cal_ev_);
    cal_ev_ = mcu_.sched.at(mcu_.now() + (adc_cycles * 1000000000ull + hz - 1) / hz, [this, bit] {
        cal_ev_ = Scheduler::Handle{};
        cr2_ &= ~bit;
    });
}

}  // namespace sim
