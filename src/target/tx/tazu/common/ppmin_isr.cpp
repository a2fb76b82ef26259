// Trainer edge handler. Until it is locked it counts the pulses of the frames
// between gaps; two frames of the same length (at least 2 channels) after a
// first gap give the channel count. Once locked, a frame of another length
// drops the lock and the count starts over.
#include "cm3/exti.h"
#include "cm3/timer.h"
#include "target/tx/tazu/common/ppmin.h"

namespace {
constexpr u16 kMaxChannelCounts = 6600;  // 3.3 ms at 2 MHz; longer is a frame gap

u16 t0;
u8 i;
u8 j;
u8 k[4];

void count_pulse(u16 d) {
    if (d <= kMaxChannelCounts) {
        ++k[j];
        return;
    }
    if (j <= 2) {
        ++j;
        k[j] = 0;
        return;
    }
    j = 0;
    k[0] = 0;
    if (k[1] > 1 && k[2] == k[1]) {
        ppmin_num_channels = k[1];
        ppmSync = 1;
        i = 0;
    }
}

void decode_pulse(u16 d) {
    if (d > kMaxChannelCounts) {
        if (i != ppmin_num_channels) ppmSync = 0;
        i = 0;
        return;
    }
    if (i < MAX_PPM_IN_CHANNELS) {
        const s32 delta = 2 * s32{Model.ppmin_deltapw};
        ppmChannels[i] = delta ? (s32{d} - 2 * s32{Model.ppmin_centerpw}) * CHAN_MAX_VALUE / delta : 0;
    }
    ++i;
}
}  // namespace

// TIM1 restarts at 0 with the decoder; counts left from an earlier run must
// not lock it onto edges seen before.
void PPMin_ResetDecoder(void) {
    t0 = 0;
    i = j = 0;
    for (u8& n : k) n = 0;
}

extern "C" void isr_exti9_5(void) {
    const u16 now = static_cast<u16>(timer_get_counter(TIM1));
    const u16 d = static_cast<u16>(now - t0);
    t0 = now;
    exti_reset_request(EXTI9);
    if (ppmSync) decode_pulse(d);
    else count_pulse(d);
}
