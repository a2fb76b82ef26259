/*
 * Folds the identity bytes one at a time into a single running state, so the order of the steps is
 * part of the result.
 */
#include "protocol/tx_identity.h"

#include "config/model.h"
#include "misc/misc.h"

u32 PROTO_TxIdentity(u32 start, bool id_always, int zeros) {
    u32 state = start;
    u8 uid[12];
    MCU_SerialNumber(uid, sizeof uid);
    for (u8 b : uid) rand32_r(&state, b);
    if (id_always || Model.fixed_id)
        for (int i = 0; i < 4; ++i) rand32_r(&state, static_cast<u8>(Model.fixed_id >> (8 * i)));
    for (int i = 0; i < zeros; ++i) rand32_r(&state, 0);
    return state;
}
