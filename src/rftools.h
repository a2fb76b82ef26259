// The XN297 packet dump: the record the page shares with the XN297Dump
// module image, and the logger that writes the packets it shows into
// datalog.bin. The module writes `packet`, `crc_valid`, `interval` and, while
// scanning, `channel` and `pkt_len` from the protocol timer interrupt.
#pragma once
#include "common.h"

enum : u8 { XN297DUMP_OFF = 0, XN297DUMP_MANUAL = 1, XN297DUMP_SCAN = 2, XN297DUMP_INTERVAL = 3 };
constexpr u8 XN297DUMP_MAX_CHANNEL = 84;
constexpr u8 XN297DUMP_MAX_PACKET = 32;

extern "C" {
struct xn297dump {
    u8 packet[XN297DUMP_MAX_PACKET];
    u8 channel;    // 0..84
    u8 pkt_len;    // 1..32
    u8 crc_valid;  // the last packet's CRC was valid
    u8 scan;       // the mode's action runs
    u8 mode;       // XN297DUMP_*
    u32 interval;  // µs between packets, 0 when not measured
};
extern volatile struct xn297dump Xn297dump;
}
static_assert(sizeof(xn297dump) == 44, "the record the module image shares");

// Non-zero opens datalog.bin and empties it, 0 closes it. Non-zero when the
// log is open afterwards.
int RFTOOLS_InitDumpLog(int enable);
// Appends the line "<ms> <len bytes in hex>\n" while the log is open.
void RFTOOLS_DumpXN297Packet(const u8* packet, unsigned len);
// n bytes as two upper-case hex digits each, each followed by a blank when
// spaced, NUL-terminated; the end of the text.
char* RFTOOLS_Hex(char* out, const u8* bytes, unsigned n, int spaced);
