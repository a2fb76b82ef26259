// Graupner SUMD: 2n + 5-byte frames at 115200 8N1, every 6 to 14 ms.
#pragma once
#include "common.h"
#include "protocol/interface.h"

constexpr int SUMD_MAX_FRAME_LEN = 2 * 16 + 5;

// The module image's command entry.
extern "C" uintptr_t SUMD_Cmds(enum ProtoCmds cmd);
// CRC-16/XMODEM (polynomial 0x1021, initial 0).
u16 sumd_crc16(const u8* ptr, u8 len);
// The frame from `Channels`; returns its length.
u8 SUMD_BuildFrame(u8* packet);
