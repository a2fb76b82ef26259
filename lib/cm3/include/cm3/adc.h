// ADC1: regular sequence, single or continuous conversion, DMA hand-off,
// calibration and the internal temperature / reference channels.
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

enum : uint32_t { ADC1 = PERIPH_ADC1 };
// The data register, for a DMA channel's peripheral address.
inline constexpr uint32_t ADC1_DR = PERIPH_ADC1 + 0x4C;
enum : uint8_t {
    ADC_CHANNEL_TEMP = 16,
    ADC_CHANNEL_VREF = 17,
};
// Sample time field (SMPR): cycles per sample.
enum : uint8_t {
    ADC_SMPR_SMP_1DOT5CYC = 0, ADC_SMPR_SMP_7DOT5CYC, ADC_SMPR_SMP_13DOT5CYC, ADC_SMPR_SMP_28DOT5CYC,
    ADC_SMPR_SMP_41DOT5CYC, ADC_SMPR_SMP_55DOT5CYC, ADC_SMPR_SMP_71DOT5CYC, ADC_SMPR_SMP_239DOT5CYC,
};
// External trigger of the regular group (CR2 EXTSEL); SWSTART is software.
enum : uint32_t { ADC_CR2_EXTSEL_SWSTART = 7u << 17 };

void adc_power_on(uint32_t adc);  // also waits out the start-up time
void adc_power_off(uint32_t adc);
void adc_enable_scan_mode(uint32_t adc);
void adc_disable_scan_mode(uint32_t adc);
void adc_set_single_conversion_mode(uint32_t adc);
void adc_set_continuous_conversion_mode(uint32_t adc);
void adc_disable_discontinuous_mode_regular(uint32_t adc);
void adc_enable_external_trigger_regular(uint32_t adc, uint32_t trigger);
void adc_set_right_aligned(uint32_t adc);
void adc_enable_temperature_sensor(void);
void adc_disable_temperature_sensor(void);
void adc_set_sample_time_on_all_channels(uint32_t adc, uint8_t time);
void adc_reset_calibration(uint32_t adc);  // waits until done
void adc_calibrate(uint32_t adc);          // waits until done
// Up to 16 channels, converted in this order.
void adc_set_regular_sequence(uint32_t adc, uint8_t length, const uint8_t channels[]);
void adc_enable_dma(uint32_t adc);
void adc_disable_dma(uint32_t adc);
void adc_start_conversion_regular(uint32_t adc);
bool adc_eoc(uint32_t adc);
uint32_t adc_read_regular(uint32_t adc);
