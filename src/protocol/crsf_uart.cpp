// CRSF sends only: it reads nothing of what the module sends back.
#include "protocol/crsf_uart.h"

#include "config/model.h"
#include "mixer.h"
#include "protocol/serial/channels11.h"
#include "protocol/serial/frame_cycle.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/serial/uart.h"

namespace {
// Sends the RC channels out of the UART under a timer. CRSF_Cmds starts this through initialize,
// which sets up the port before it starts the timer with serial_cb. That callback hands send_frame
// to SERIAL_CycleStep with the 4000 us period, and CRSF_BuildFrame fills the shared packet buffer
// from Channels just before UART_Send gets it.
enum { PROTO_OPTS_BITRATE, PROTO_OPTS_HIDDEN, PROTO_OPTS_ELRSARM, PROTO_OPTS_DUPLEX };

constexpr u8 kAddrModule = 0xEE, kTypeRcChannels = 0x16;
constexpr u16 kPeriodUs = 4000;
constexpr u32 kMaxModelId = 63;

// The stored option is the index into this table, so the order must match the Bit Rate strings in
// crsf_opts.
constexpr u32 bitrates[] = {400000, 1870000, 2000000, 2250000};

const char* const crsf_opts[] = {
    "Bit Rate", "400K", "1.87M", "2.00M", "2.25M", nullptr,
    "Show Hidden", "No", "Yes", nullptr,
    "ELRS Arm", "CH5", "Virt1", "Virt2", "Virt3", "Virt4", "Virt5", "Virt6", "Virt7", "Virt8",
    "Virt9", "Virt10", nullptr,
    "Duplex", "Half (Ext)", "Full (Int)", nullptr,
    nullptr,
};

// The byte-wise table of CRC-8/DVB-S2: polynomial 0xD5, no reflection.
struct Crc8Table {
    u8 v[256];
};
constexpr Crc8Table make_crc8tab(u8 poly) {
    Crc8Table t{};
    for (int b = 0; b < 256; ++b) {
        u8 crc = static_cast<u8>(b);
        // For b = 1, seven shifts give 0x80; the eighth drops the top bit and leaves 0xD5.
        for (int i = 0; i < 8; ++i) crc = static_cast<u8>((crc & 0x80) ? (crc << 1) ^ poly : crc << 1);
        t.v[b] = crc;
    }
    return t;
}
constexpr Crc8Table crc8tab = make_crc8tab(0xD5);

SerialCycle cycle;
u8 packet[CRSF_FRAME_LEN];

void send_frame(void) {
    CRSF_BuildFrame(packet);
    UART_Send(packet, CRSF_FRAME_LEN);
}

u16 serial_cb(void) { return SERIAL_CycleStep(&cycle, kPeriodUs, send_frame); }

u32 bitrate_option(void) {
    const s16 opt = Model.proto_opts[PROTO_OPTS_BITRATE];
    // Options outside 0 to 3 fall back to the first entry: 2 gives 2000000, while -1 or 4 gives
    // 400000.
    return bitrates[opt >= 0 && opt < static_cast<s16>(sizeof bitrates / sizeof bitrates[0]) ? opt : 0];
}

void initialize(void) {
    CLOCK_StopTimer();
    if (Model.ppmin_mode) return;  // the trainer input owns the port
    UART_Initialize();
    UART_SetDataRate(bitrate_option());
    if (Model.proto_opts[PROTO_OPTS_DUPLEX] == 0) UART_SetDuplex(UART_DUPLEX_HALF);
    SERIAL_CycleStart(&cycle);
    if (Model.fixed_id > kMaxModelId) Model.fixed_id = 0;
    CLOCK_StartTimer(1000, serial_cb);
}
}  // namespace

u8 crsf_crc8(const u8* ptr, u8 len) {
    u8 crc = 0;
    while (len--) crc = crc8tab.v[crc ^ *ptr++];
    return crc;
}

void CRSF_BuildFrame(u8* frame) {
    frame[0] = kAddrModule;
    // The length counts what follows it: 24 bytes, made up of the type, 22 bytes for 16 channels
    // of 11 bits, and the CRC.
    frame[1] = CRSF_FRAME_LEN - 2;
    frame[2] = kTypeRcChannels;
    SERIAL_Pack11(frame + 3, Channels, Model.num_channels);
    // The CRC covers type and payload, frame[2] to frame[24], but not address or length, so it is
    // computed last.
    frame[CRSF_FRAME_LEN - 1] = crsf_crc8(frame + 2, CRSF_FRAME_LEN - 3);
}

MODULE_ENTRY uintptr_t CRSF_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT: initialize(); return 0;
    case PROTOCMD_DEINIT:
        if (Model.ppmin_mode) return 0;  // the trainer input keeps the pin
        UART_Stop();
        UART_Initialize();
        return 0;
    case PROTOCMD_NUMCHAN: return 16;
    case PROTOCMD_DEFAULT_NUMCHAN: return 8;
    case PROTOCMD_GETOPTIONS: return reinterpret_cast<uintptr_t>(crsf_opts);
    case PROTOCMD_CHANNELMAP: return 1;
    default: return 0;
    }
}
