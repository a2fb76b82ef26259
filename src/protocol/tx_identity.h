// The radio identity the radio images derive from the transmitter's serial
// number and the model's fixed id: a 32-bit state from `start`, fed the 12
// serial bytes, the four fixed-id bytes from the lowest up (only when the id
// is non-zero, unless `id_always`), then `zeros` zero bytes, by rand32_r.
#pragma once
#include "common.h"

u32 PROTO_TxIdentity(u32 start, bool id_always, int zeros);
