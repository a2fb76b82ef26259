// CRSF: RC channel frames to an external transmitter module, every 4 ms.
#pragma once
#include "common.h"
#include "protocol/interface.h"

constexpr int CRSF_FRAME_LEN = 26;

// The module image's command entry.
extern "C" uintptr_t CRSF_Cmds(enum ProtoCmds cmd);
// CRC-8/DVB-S2 (polynomial 0xD5).
u8 crsf_crc8(const u8* ptr, u8 len);
// The channel frame from `Channels`.
void CRSF_BuildFrame(u8* packet);
