// SBUS: 25-byte frames at 100000 bit/s, 8E2, every 6 to 14 ms.
#pragma once
#include "common.h"
#include "protocol/interface.h"

constexpr int SBUS_FRAME_LEN = 25;

// The module image's command entry.
extern "C" uintptr_t SBUS_Cmds(enum ProtoCmds cmd);
// The frame from `Channels`.
void SBUS_BuildFrame(u8* packet);
