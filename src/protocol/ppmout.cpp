// PPM output: every frame, one slot length per channel from Channels, handed
// to the pulse driver; TIM1 and DMA run the frame by themselves.
#include "config/model.h"
#include "mixer.h"
#include "protocol/interface.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/protocol/pwm.h"

namespace {
enum { CENTER_PW, DELTA_PW, NOTCH_PW, PERIOD_PW, POLARITY };
constexpr int kMaxChannels = 16;
// Longer than any frame: the line rests after the last pulse.
constexpr u16 kFinalSlot = 50000;

const char* const ppm_opts[] = {
    "Center PW", "1000", "1800", "3276810", nullptr,
    "Delta PW", "100", "700", "3276810", nullptr,
    "Notch PW", "100", "500", "3276810", nullptr,
    "Frame Size", "10000", "30000", "32768100", nullptr,
    "Polarity", "Normal", "Inverted", nullptr,
    nullptr,
};

volatile u16 pulses[kMaxChannels + 1];

void write_defaults(void) {
    if (Model.proto_opts[CENTER_PW]) return;
    Model.proto_opts[CENTER_PW] = 1100;
    Model.proto_opts[DELTA_PW] = 400;
    Model.proto_opts[NOTCH_PW] = 400;
    Model.proto_opts[PERIOD_PW] = 22500;
}

// A receiver must see the line go back between two pulses, and a rest long
// enough to take for the frame's end: hand-edited options may offer neither.
constexpr s32 kMinSpaceUs = 100;
constexpr s32 kMinRestUs = 3000;

u16 ppmout_cb(void) {
    // A model file may ask for more channels than a frame can hold.
    const int n = Model.num_channels > kMaxChannels ? kMaxChannels : Model.num_channels;
    const s32 delta = Model.proto_opts[DELTA_PW];
    const s32 notch = Model.proto_opts[NOTCH_PW];
    const s32 centre = Model.proto_opts[CENTER_PW] + notch;
    s32 used = 0;
    for (int i = 0; i < n; ++i) {
        s32 slot = Channels[i] * delta / 10000 + centre;
        if (slot < notch + kMinSpaceUs) slot = notch + kMinSpaceUs;
        pulses[i] = static_cast<u16>(slot - 1);
        used += slot;
    }
    pulses[n] = kFinalSlot;
    PPM_Enable(static_cast<unsigned>(notch), pulses, static_cast<u8>(n + 1), static_cast<u8>(Model.proto_opts[POLARITY]));
    // Within the options' ranges this stays below 58 ms, inside the u16.
    const s32 shortest = used + notch + kMinRestUs;
    return static_cast<u16>(Model.proto_opts[PERIOD_PW] > shortest ? Model.proto_opts[PERIOD_PW] : shortest);
}

void initialize(void) {
    CLOCK_StopTimer();
    if (Model.ppmin_mode) return;  // the trainer input owns the port
    PWM_Initialize();
    write_defaults();
    CLOCK_StartTimer(1000, ppmout_cb);
}

uintptr_t num_channels(void) {
    if (!Model.proto_opts[CENTER_PW]) return 10;
    const s32 per_channel = Model.proto_opts[CENTER_PW] + Model.proto_opts[DELTA_PW] + Model.proto_opts[NOTCH_PW];
    const s32 n = (Model.proto_opts[PERIOD_PW] - Model.proto_opts[NOTCH_PW]) / per_channel;
    return n >= kMaxChannels ? kMaxChannels : static_cast<uintptr_t>(n);
}
}  // namespace

MODULE_ENTRY uintptr_t PPMOUT_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT:
    case PROTOCMD_BIND: initialize(); return 0;
    case PROTOCMD_DEINIT: PWM_Stop(); return 0;
    case PROTOCMD_CHECK_AUTOBIND: return 1;
    case PROTOCMD_NUMCHAN: return num_channels();
    case PROTOCMD_DEFAULT_NUMCHAN: return 6;
    case PROTOCMD_GETOPTIONS:
        write_defaults();
        return reinterpret_cast<uintptr_t>(ppm_opts);
    case PROTOCMD_CHANNELMAP: return 1;
    default: return 0;
    }
}
