// ADC1 model: converts its regular sequence at the part's conversion times
// (sample time + 12.5 ADC clocks a channel), hands each result to DMA1
// channel 1 when DMA is on, and runs calibration in ADC clock time. The
// analogue side is a 12-bit code per channel that the board sets.
// Continuous sampling would be tens of thousands of events a second, so
// conversions are not queued: the MCU catches them up whenever virtual time
// moves, before anything at the new time runs. Software sees the same
// results (it can look only between two preemption points); a DMA interrupt
// from this channel would be raised at the catch-up, not at the conversion.
#pragma once
#include <cstdint>
#include <functional>

#include "sim/mcu/scheduler.h"

namespace sim {

class Mcu;

class Adc {
  public:
    static constexpr int kChannels = 18;
    static constexpr uint16_t kTemperatureCode = 1775;  // 1.43 V: 25 degrees C
    static constexpr uint16_t kVrefintCode = 1489;      // 1.20 V

    explicit Adc(Mcu& m);
    void reset();

    // Bus side.
    uint32_t sr() const { return sr_; }
    uint32_t cr1() const { return cr1_; }
    uint32_t cr2() const { return cr2_; }
    void set_cr1(uint32_t v) {
        cr1_ = v;
        slots_valid_ = false;
    }
    void set_cr2(uint32_t v);
    void set_smpr(int n, uint32_t v) {  // SMPR1, SMPR2
        smpr_[n - 1] = v;
        slots_valid_ = false;
    }
    uint32_t smpr(int n) const { return smpr_[n - 1]; }
    void set_sqr(int n, uint32_t v) {  // SQR1..SQR3
        sqr_[n - 1] = v;
        slots_valid_ = false;
    }
    uint32_t sqr(int n) const { return sqr_[n - 1]; }
    uint32_t read_dr();

    // Analogue side: the code a pin's voltage converts to (0..4095).
    void set_input(int channel, uint16_t code) {
        input_[channel] = code & 0xfff;
        fixed_valid_ = false;
    }
    // Finishes every conversion due by `t`. Called at every step of virtual
    // time, so the common case (nothing due) stays inline.
    void catch_up(Time t) {
        if (running_ && next_ <= t) convert_until(t);
    }

  private:
    int sequence_length() const;
    int sequence_channel(int slot) const;
    Time conversion_time(int channel) const;
    void refresh_slots();
    uint16_t sample(int channel);
    bool clocked() const;
    void start();
    void convert_until(Time t);
    void stop();
    void finish_later(uint32_t bit, uint32_t adc_cycles);

    Mcu& mcu_;
    uint32_t sr_ = 0, cr1_ = 0, cr2_ = 0, dr_ = 0;
    uint32_t smpr_[2] = {}, sqr_[3] = {};
    uint16_t input_[kChannels] = {};
    int slot_ = 0;
    bool running_ = false;
    uint32_t noise_ = 0x2545f491u;
    Time next_ = 0;  // end of the conversion in progress
    // Each slot's channel and conversion time, worked out again when the
    // sample times, the sequence or the ADC clock change.
    static constexpr int kSlots = 16;
    struct Slot {
        int channel = 0;
        Time time = 0;
    };
    Slot slots_[kSlots];
    int length_ = 1;  // slots converted in one sequence
    Time sequence_time_ = 0;
    bool slots_valid_ = false;
    // Each slot's result while the inputs and controls hold (noisy: some slot
    // is an internal channel, whose every result differs).
    uint16_t fixed_[kSlots] = {};
    bool noisy_ = false, fixed_valid_ = false;
    uint32_t slots_apb2_hz_ = 0, slots_prescaler_ = 0;
    Scheduler::Handle cal_ev_;
};

}  // namespace sim
