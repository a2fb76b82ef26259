// STM32F1 ADC (RM0008, ADC registers). Writing ADON while it is already set
// starts a conversion, so every other CR2 change goes through a
// read-modify-write that alters some other bit as well.
#include "cm3/adc.h"

#include "cm3/cortex.h"
#include "mmio.h"

using namespace cm3reg;

namespace {
// Drives the regular channel group of an ADC, with results polled or moved by DMA. The converter
// is powered first, then calibrated, then given sample times and a channel sequence before a
// conversion starts. All results of a sequence pass through the one data register, so a scan of
// several channels needs DMA to collect each value before the next replaces it.
constexpr uint32_t SR = 0x00, CR1 = 0x04, CR2 = 0x08, SMPR1 = 0x0C, SMPR2 = 0x10;
constexpr uint32_t SQR1 = 0x2C, SQR2 = 0x30, SQR3 = 0x34, DR = 0x4C;
constexpr uint32_t kEoc = 1u << 1;
constexpr uint32_t kScan = 1u << 8, kDiscen = 1u << 11;
constexpr uint32_t kAdon = 1u << 0, kCont = 1u << 1, kCal = 1u << 2, kRstcal = 1u << 3;
constexpr uint32_t kDma = 1u << 8, kAlign = 1u << 11, kExtsel = 7u << 17, kExttrig = 1u << 20;
constexpr uint32_t kSwstart = 1u << 22, kTsvrefe = 1u << 23;
constexpr uint32_t kStartupPasses = 24;  // t_STAB, 1 us at 72 MHz

void wait_clear(uint32_t adc, uint32_t bit) {
    // Returns only once the hardware has cleared the bit, which is how it reports the end of
    // either calibration step.
    while (r32(adc + CR2) & bit) {
    }
}
}  // namespace

void adc_power_on(uint32_t adc) {
    // An ADC already on also skips the start-up wait, as its analogue part has settled.
    if (r32(adc + CR2) & kAdon) return;
    set_bits(adc + CR2, kAdon);
    cm_delay_loop(kStartupPasses);
}
void adc_power_off(uint32_t adc) { clear_bits(adc + CR2, kAdon); }
void adc_enable_scan_mode(uint32_t adc) { set_bits(adc + CR1, kScan); }
void adc_disable_scan_mode(uint32_t adc) { clear_bits(adc + CR1, kScan); }
void adc_set_single_conversion_mode(uint32_t adc) { clear_bits(adc + CR2, kCont); }
void adc_set_continuous_conversion_mode(uint32_t adc) { set_bits(adc + CR2, kCont); }
void adc_disable_discontinuous_mode_regular(uint32_t adc) { clear_bits(adc + CR1, kDiscen); }
void adc_enable_external_trigger_regular(uint32_t adc, uint32_t trigger) {
    // The whole EXTSEL field is cleared first so that bits of an earlier trigger do not mix with
    // the new one. The trigger value must already be shifted to bits 19..17.
    modify(adc + CR2, kExtsel | kExttrig, trigger | kExttrig);
}
void adc_set_right_aligned(uint32_t adc) { clear_bits(adc + CR2, kAlign); }
void adc_enable_temperature_sensor(void) { set_bits(ADC1 + CR2, kTsvrefe); }
void adc_disable_temperature_sensor(void) { clear_bits(ADC1 + CR2, kTsvrefe); }

void adc_set_sample_time_on_all_channels(uint32_t adc, uint8_t time) {
    uint32_t smpr1 = 0, smpr2 = 0;
    // Three bits per channel, so time must be 0..7 or it spills into the neighbouring channel.
    // Channel 12 lands at bit 6 of SMPR1.
    for (int ch = 0; ch < 10; ++ch) smpr2 |= uint32_t{time} << (3 * ch);
    for (int ch = 10; ch < 18; ++ch) smpr1 |= uint32_t{time} << (3 * (ch - 10));
    r32(adc + SMPR1) = smpr1;
    r32(adc + SMPR2) = smpr2;
}

void adc_reset_calibration(uint32_t adc) {
    set_bits(adc + CR2, kRstcal);
    wait_clear(adc, kRstcal);
}
void adc_calibrate(uint32_t adc) {
    set_bits(adc + CR2, kCal);
    wait_clear(adc, kCal);
}

void adc_set_regular_sequence(uint32_t adc, uint8_t length, const uint8_t channels[]) {
    // The length field holds the count minus one, so length must be 1..16.
    uint32_t sqr[3] = {(uint32_t{length} - 1) << 20, 0, 0};  // SQR1, SQR2, SQR3
    // Each register takes six five-bit slots, filled from SQR3 back to SQR1. Entry 7 goes to
    // sqr[1], which is SQR2, at bit 5; entry 15 goes to SQR1 at bits 19..15, just below the length
    // field.
    for (int i = 0; i < length && i < 16; ++i) sqr[2 - i / 6] |= uint32_t{channels[i] & 0x1fu} << (5 * (i % 6));
    r32(adc + SQR1) = sqr[0];
    r32(adc + SQR2) = sqr[1];
    r32(adc + SQR3) = sqr[2];
}

void adc_enable_dma(uint32_t adc) { set_bits(adc + CR2, kDma); }
void adc_disable_dma(uint32_t adc) { clear_bits(adc + CR2, kDma); }
// SWSTART acts only when it is also the selected trigger source, so
// adc_enable_external_trigger_regular has to come first.
void adc_start_conversion_regular(uint32_t adc) { set_bits(adc + CR2, kSwstart); }
bool adc_eoc(uint32_t adc) { return r32(adc + SR) & kEoc; }
// Reading DR also clears EOC, so adc_eoc must be checked before this call. The mask drops the
// upper half, which carries ADC2 data in dual mode.
uint32_t adc_read_regular(uint32_t adc) { return r32(adc + DR) & 0xffffu; }
