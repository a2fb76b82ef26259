// The 11-bit channel field shared by CRSF and SBUS frames.
#pragma once
#include "common.h"

constexpr int SERIAL_NUM_CHANNELS = 16;
constexpr int SERIAL_CHANNEL_BYTES = SERIAL_NUM_CHANNELS * 11 / 8;  // 22

// -100 %..+100 % to 192..1792 with 992 at centre, limited to the 11 bits.
u16 SERIAL_Scale11(s32 value);
// All 16 channels into `out` (22 bytes), least significant bit first from
// bit 0 of out[0]; channels from `num_channels` on are sent at centre.
void SERIAL_Pack11(u8* out, const volatile s32* channels, u8 num_channels);
