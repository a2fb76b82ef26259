// Analogue inputs: ADC1 scans the four gimbal axes, the knob, the internal
// temperature sensor and the battery divider into a ring by DMA; the mixer
// averages the ring and reads the sticks normalised by their calibration.
#pragma once
#include "common.h"

constexpr int NUM_ADC_CHANNELS = 7;    // slots of one scan
constexpr int ADC_OVERSAMPLE_SCANS = 10;
constexpr int ADC_BATTERY_SLOT = 6;

// Written by DMA, scan-major: entry scan * NUM_ADC_CHANNELS + slot.
extern volatile u16 adc_array_oversample[NUM_ADC_CHANNELS * ADC_OVERSAMPLE_SCANS];
extern u16 adc_array_raw[NUM_ADC_CHANNELS];

void ADC_Init(void);
unsigned ADC_Read(unsigned channel);
void ADC_Filter(void);
s32 ADC_ReadRawInput(int channel);
s32 ADC_NormalizeChannel(int channel);
unsigned PWR_ReadVoltage(void);
