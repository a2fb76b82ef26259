/*
 * Carries the ADC calls out on the simulated ADC1, whatever converter address is passed. Mode and
 * control calls go through cr1 or cr2, which read the register, drop the clear bits and add the
 * set bits, so the other settings survive. The sequence and sample times are built in full and
 * written over the old values.
 */
#include "cm3/adc.h"

#include "access.h"

namespace {
sim::Adc& adc1() { return cm3host::access().adc1; }
constexpr uint32_t kEoc = 1u << 1;
constexpr uint32_t kScan = 1u << 8, kDiscen = 1u << 11;
constexpr uint32_t kAdon = 1u << 0, kCont = 1u << 1, kCal = 1u << 2, kRstcal = 1u << 3;
constexpr uint32_t kDma = 1u << 8, kAlign = 1u << 11, kExtsel = 7u << 17, kExttrig = 1u << 20;
constexpr uint32_t kSwstart = 1u << 22, kTsvrefe = 1u << 23;
constexpr uint32_t kStartupNs = 1000;  // t_STAB

void cr1(uint32_t set, uint32_t clear) {
    sim::Adc& a = adc1();
    a.set_cr1((a.cr1() & ~clear) | set);
}
void cr2(uint32_t set, uint32_t clear) {
    sim::Adc& a = adc1();
    a.set_cr2((a.cr2() & ~clear) | set);
}
// Each poll goes through access(), so simulated time advances while the loop waits.
void wait_clear(uint32_t bit) {
    while (adc1().cr2() & bit) {
    }
}
}  // namespace

void adc_power_on(uint32_t) {
    // On this converter family, writing ADON again while it is set starts a conversion, so a
    // powered converter is left alone.
    if (adc1().cr2() & kAdon) return;
    cr2(kAdon, 0);
    sim::mcu().spend(kStartupNs);
}
void adc_power_off(uint32_t) { cr2(0, kAdon); }
void adc_enable_scan_mode(uint32_t) { cr1(kScan, 0); }
void adc_disable_scan_mode(uint32_t) { cr1(0, kScan); }
void adc_set_single_conversion_mode(uint32_t) { cr2(0, kCont); }
void adc_set_continuous_conversion_mode(uint32_t) { cr2(kCont, 0); }
void adc_disable_discontinuous_mode_regular(uint32_t) { cr1(0, kDiscen); }
// The trigger value must already sit in bits 17 to 19; the old selection is cleared in the same
// write.
void adc_enable_external_trigger_regular(uint32_t, uint32_t trigger) { cr2(trigger | kExttrig, kExtsel | kExttrig); }
void adc_set_right_aligned(uint32_t) { cr2(0, kAlign); }
void adc_enable_temperature_sensor(void) { cr2(kTsvrefe, 0); }
void adc_disable_temperature_sensor(void) { cr2(0, kTsvrefe); }

void adc_set_sample_time_on_all_channels(uint32_t, uint8_t time) {
    uint32_t smpr1 = 0, smpr2 = 0;
    for (int ch = 0; ch < 10; ++ch) smpr2 |= uint32_t{time} << (3 * ch);
    // Three bits a channel, counted from channel 10 here: channel 12 with time 7 adds 7 << 6 =
    // 0x1c0 to SMPR1.
    for (int ch = 10; ch < 18; ++ch) smpr1 |= uint32_t{time} << (3 * (ch - 10));
    adc1().set_smpr(1, smpr1);
    adc1().set_smpr(2, smpr2);
}

void adc_reset_calibration(uint32_t) {
    cr2(kRstcal, 0);
    wait_clear(kRstcal);
}
void adc_calibrate(uint32_t) {
    cr2(kCal, 0);
    wait_clear(kCal);
}

void adc_set_regular_sequence(uint32_t, uint8_t length, const uint8_t channels[]) {
    uint32_t sqr[3] = {(uint32_t{length} - 1) << 20, 0, 0};
    // Six five-bit slots a register, filled from SQR3 back to SQR1: i = 7 goes to sqr[1] shifted
    // by 5, the second slot of SQR2. The length is stored minus one, so it must be 1 to 16.
    for (int i = 0; i < length && i < 16; ++i) sqr[2 - i / 6] |= uint32_t{channels[i] & 0x1fu} << (5 * (i % 6));
    for (int n = 1; n <= 3; ++n) adc1().set_sqr(n, sqr[n - 1]);
}

void adc_enable_dma(uint32_t) { cr2(kDma, 0); }
void adc_disable_dma(uint32_t) { cr2(0, kDma); }
void adc_start_conversion_regular(uint32_t) { cr2(kSwstart, 0); }
bool adc_eoc(uint32_t) { return adc1().sr() & kEoc; }
uint32_t adc_read_regular(uint32_t) { return adc1().read_dr(); }
