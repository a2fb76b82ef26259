#include "protocol/serial/channels11.h"

namespace {
constexpr s32 kCentre = 992, kSpan = 800, kMax = 2047;
}

// Without the limit a channel past about 131 % would lose its high bits and
// go out as a value near the other end.
u16 SERIAL_Scale11(s32 value) {
    const s32 v = value * kSpan / CHAN_MAX_VALUE + kCentre;
    return static_cast<u16>(v < 0 ? 0 : v > kMax ? kMax : v);
}

void SERIAL_Pack11(u8* out, const volatile s32* channels, u8 num_channels) {
    u32 bits = 0;
    int count = 0;
    for (int c = 0; c < SERIAL_NUM_CHANNELS; ++c) {
        const u16 v = c < num_channels ? SERIAL_Scale11(channels[c]) : kCentre;
        bits |= u32{v} << count;
        for (count += 11; count >= 8; count -= 8) {
            *out++ = static_cast<u8>(bits);
            bits >>= 8;
        }
    }
}
