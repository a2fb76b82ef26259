// Analogue inputs. Sampling never stops once started: the DMA ring always
// holds the last ten scans, and the filter reads it without synchronising,
// since every 16-bit entry is written whole.
#include "target/drivers/input/analog.h"

#include "cm3/adc.h"
#include "cm3/dma.h"
#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "config/tx.h"
#include "misc/misc.h"

volatile u16 adc_array_oversample[NUM_ADC_CHANNELS * ADC_OVERSAMPLE_SCANS];
u16 adc_array_raw[NUM_ADC_CHANNELS];

namespace {
constexpr u8 kAdcChannelBattery = 14;
constexpr int kSeedSteps = 8;

struct Slot {
    u16 pin;  // on GPIOC; 0 for an internal channel
    u8 channel;
};
// AIL, ELE, THR, RUD, AUX2, temperature, battery.
constexpr Slot kSlots[NUM_ADC_CHANNELS] = {
    {GPIO2, 12}, {GPIO1, 11}, {GPIO0, 10}, {GPIO3, 13}, {GPIO5, 15},
    {0, ADC_CHANNEL_TEMP}, {GPIO4, kAdcChannelBattery},
};
// The throttle and rudder pots are wired reversed.
constexpr s8 chan_inverted[NUM_ADC_CHANNELS] = {1, 1, -1, -1, 1, 1, 1};

void setup_pins(void) {
    for (const Slot& s : kSlots) {
        if (!s.pin) continue;
        rcc_periph_clock_enable(RCC_GPIOC);
        gpio_set_mode(GPIOC, GPIO_MODE_INPUT, GPIO_CNF_INPUT_ANALOG, s.pin);
    }
}

void setup_adc(void) {
    rcc_periph_clock_enable(RCC_ADC1);
    rcc_periph_reset_pulse(RST_ADC1);
    rcc_set_adcpre(RCC_CFGR_ADCPRE_PCLK2_DIV6);
    adc_enable_scan_mode(ADC1);
    adc_set_single_conversion_mode(ADC1);
    adc_disable_discontinuous_mode_regular(ADC1);
    adc_enable_external_trigger_regular(ADC1, ADC_CR2_EXTSEL_SWSTART);
    adc_set_right_aligned(ADC1);
    adc_enable_temperature_sensor();
    adc_set_sample_time_on_all_channels(ADC1, ADC_SMPR_SMP_239DOT5CYC);
    adc_power_on(ADC1);
    adc_reset_calibration(ADC1);
    adc_calibrate(ADC1);
}

// The low bits of the internal channels and the battery wander with noise.
void seed_random(void) {
    for (int i = 0; i < kSeedSteps; ++i) {
        const unsigned t = ADC_Read(ADC_CHANNEL_TEMP);
        const unsigned v = ADC_Read(ADC_CHANNEL_VREF);
        const unsigned b = ADC_Read(kAdcChannelBattery);
        rand32_r(&rand_seed, static_cast<u8>((((t << 2) & 0x0c) | (v & 3)) ^ (b << i)));
    }
}

void start_sampling(void) {
    rcc_periph_clock_enable(RCC_DMA1);
    dma_channel_reset(DMA1, DMA_CHANNEL1);
    dma_set_peripheral_address(DMA1, DMA_CHANNEL1, ADC1_DR);
    dma_set_memory_address(DMA1, DMA_CHANNEL1, dma_address(adc_array_oversample));
    dma_set_peripheral_size(DMA1, DMA_CHANNEL1, DMA_CCR_PSIZE_16BIT);
    dma_set_memory_size(DMA1, DMA_CHANNEL1, DMA_CCR_MSIZE_16BIT);
    dma_enable_memory_increment_mode(DMA1, DMA_CHANNEL1);
    dma_enable_circular_mode(DMA1, DMA_CHANNEL1);
    dma_set_read_from_peripheral(DMA1, DMA_CHANNEL1);
    dma_set_number_of_data(DMA1, DMA_CHANNEL1, NUM_ADC_CHANNELS * ADC_OVERSAMPLE_SCANS);
    dma_set_priority(DMA1, DMA_CHANNEL1, DMA_CCR_PL_HIGH);
    dma_enable_channel(DMA1, DMA_CHANNEL1);
    adc_enable_dma(ADC1);
    u8 sequence[NUM_ADC_CHANNELS];
    for (int i = 0; i < NUM_ADC_CHANNELS; ++i) sequence[i] = kSlots[i].channel;
    adc_set_regular_sequence(ADC1, NUM_ADC_CHANNELS, sequence);
    adc_set_continuous_conversion_mode(ADC1);
    adc_start_conversion_regular(ADC1);
}
}  // namespace

void ADC_Init(void) {
    setup_pins();
    setup_adc();
    seed_random();
    adc_disable_temperature_sensor();
    start_sampling();
}

unsigned ADC_Read(unsigned channel) {
    const u8 sequence[1] = {static_cast<u8>(channel)};
    adc_set_regular_sequence(ADC1, 1, sequence);
    adc_start_conversion_regular(ADC1);
    while (!adc_eoc(ADC1)) {
    }
    return adc_read_regular(ADC1);
}

void ADC_Filter(void) {
    for (int slot = 0; slot < NUM_ADC_CHANNELS; ++slot) {
        u32 sum = 0;
        for (int scan = 0; scan < ADC_OVERSAMPLE_SCANS; ++scan) sum += adc_array_oversample[scan * NUM_ADC_CHANNELS + slot];
        adc_array_raw[slot] = static_cast<u16>(sum / ADC_OVERSAMPLE_SCANS);
    }
}

s32 ADC_ReadRawInput(int channel) {
    if (Transmitter.ignore_src & (1u << channel)) return 0;
    return adc_array_raw[channel - 1];
}

// Each side scales on its own and reaches full scale at 99 % of its travel,
// so an off-centre zero still gives +-10000 at both ends.
s32 ADC_NormalizeChannel(int channel) {
    const StickCalibration& cal = Transmitter.calibration[channel - 1];
    const s32 value = ADC_ReadRawInput(channel);
    const s32 zero = cal.zero ? cal.zero : (s32{cal.max} + cal.min) / 2;
    const s32 end = value >= zero ? cal.max : cal.min;
    const s32 span = (end - zero) * 99 / 100;
    s32 result = 0;
    if (span) result = (value - zero) * (value >= zero ? 10000 : -10000) / span;
    if (result > CHAN_MAX_VALUE) result = CHAN_MAX_VALUE;
    if (result < CHAN_MIN_VALUE) result = CHAN_MIN_VALUE;
    return result * chan_inverted[channel - 1];
}

unsigned PWR_ReadVoltage(void) { return adc_array_raw[ADC_BATTERY_SLOT] * 324u / 100u + 382u; }
