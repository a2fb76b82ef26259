// A stand-in for the XN297Dump module image, for the tests: it fills the
// shared record as the real one does, from what a toy would send. The toy
// sends a packet of kToyLen bytes on channel kToyChannel every
// kToyPeriodTicks, its content changing every kToyRepeats packets. The
// record's channel and length are what the image listens on; a packet heard
// at another length than the toy's fails its CRC.
#include "protocol/interface.h"
#include "rftools.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
constexpr u16 kTickUs = 1000;
constexpr u8 kToyChannel = 0;
constexpr u8 kToyLen = 10;
constexpr u32 kToyPeriodTicks = 5;
constexpr u32 kToyRepeats = 50;
constexpr u32 kScanStepTicks = 10;

u32 ticks;
u32 last_heard;  // the tick of the last packet, 0 before the first

u8 toy_byte(unsigned i) { return static_cast<u8>(i * 0x11 + ticks / (kToyPeriodTicks * kToyRepeats)); }

u8 listen_len(void) {
    const u8 len = Xn297dump.pkt_len;
    return len < 1 ? 1 : len > XN297DUMP_MAX_PACKET ? XN297DUMP_MAX_PACKET : len;
}

void hear(u8 len) {
    for (unsigned i = 0; i < len; ++i) Xn297dump.packet[i] = toy_byte(i);
    Xn297dump.crc_valid = len == kToyLen;
    if (Xn297dump.mode == XN297DUMP_INTERVAL && Xn297dump.scan && last_heard)
        Xn297dump.interval = (ticks - last_heard) * kTickUs;
    last_heard = ticks;
}

// One channel a step until the toy is heard, then its length, and there it stays.
void scan_step(void) {
    if (Xn297dump.channel == kToyChannel) {
        Xn297dump.pkt_len = kToyLen;
        hear(kToyLen);
        return;
    }
    Xn297dump.pkt_len = XN297DUMP_MAX_PACKET;
    const u8 ch = Xn297dump.channel;
    Xn297dump.channel = static_cast<u8>(ch >= XN297DUMP_MAX_CHANNEL ? 0 : ch + 1);
}

u16 tick(void) {
    ++ticks;
    const u8 mode = Xn297dump.mode;
    if (mode == XN297DUMP_SCAN) {
        if (Xn297dump.scan && ticks % kScanStepTicks == 0) scan_step();
    } else if (mode != XN297DUMP_OFF && Xn297dump.channel == kToyChannel && ticks % kToyPeriodTicks == 0) {
        hear(listen_len());
    }
    return kTickUs;
}
}  // namespace

MODULE_ENTRY uintptr_t XN297DUMP_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT:
        CLOCK_StopTimer();
        ticks = 0;
        last_heard = 0;
        CLOCK_StartTimer(kTickUs, tick);
        return 0;
    case PROTOCMD_DEINIT: CLOCK_StopTimer(); return 0;
    default: return 0;
    }
}
