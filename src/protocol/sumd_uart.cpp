/*
 * Builds a SUMD frame from Channels and sends it over the UART periodically. SUMD_Cmds passes each
 * command to the shared periodic serial code with the sumd table, whose callback steps the cycle
 * and hands it send_frame. The packet buffer is refilled for each frame.
 */
#include "protocol/sumd_uart.h"

#include "config/model.h"
#include "mixer.h"
#include "protocol/serial/periodic_module.h"
#include "target/drivers/serial/uart.h"

namespace {
constexpr u8 kVendorGraupner = 0xA8, kStatusLive = 0x01;
constexpr u8 kDefaultPeriodMs = 10;
constexpr s32 kCentre = 12000, kSpan = 3200;
constexpr u16 kCrcPoly = 0x1021;

SerialCycle cycle;
u8 packet[SUMD_MAX_FRAME_LEN];

void put_be16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

void send_frame(void) { UART_Send(packet, SUMD_BuildFrame(packet)); }

// 115200 8N1 is what UART_Initialize leaves.
void line_setup(void) {}

u16 serial_cb(void);
const PeriodicSerial sumd = {line_setup, serial_cb, &cycle, kDefaultPeriodMs};

u16 serial_cb(void) { return SERIAL_CycleStep(&cycle, SERIAL_PeriodUs(&sumd), send_frame); }
}  // namespace

u16 sumd_crc16(const u8* ptr, u8 len) {
    u16 crc = 0;
    while (len--) {
        crc ^= static_cast<u16>(*ptr++ << 8);
        for (int i = 0; i < 8; ++i) crc = static_cast<u16>((crc & 0x8000) ? (crc << 1) ^ kCrcPoly : crc << 1);
    }
    return crc;
}

u8 SUMD_BuildFrame(u8* frame) {
    // The buffer holds 16 channels, whatever the model file says.
    const u8 n = Model.num_channels < 16 ? Model.num_channels : 16;
    frame[0] = kVendorGraupner;
    frame[1] = kStatusLive;
    frame[2] = n;
    // Full scale moves the centre by 3200, so -CHAN_MAX_VALUE to CHAN_MAX_VALUE becomes 8800 to
    // 15200.
    for (u8 c = 0; c < n; ++c) put_be16(frame + 3 + 2 * c, static_cast<u16>(Channels[c] * kSpan / CHAN_MAX_VALUE + kCentre));
    const u8 len = static_cast<u8>(2 * n + 3);
    // The CRC covers header and channels, high byte first; 16 channels give len 35 and a frame of
    // 37 bytes.
    put_be16(frame + len, sumd_crc16(frame, len));
    return static_cast<u8>(len + 2);
}

MODULE_ENTRY uintptr_t SUMD_Cmds(enum ProtoCmds cmd) { return SERIAL_PeriodicCmds(&sumd, cmd); }
