// The stand-in module of telemetry_module.h.
#include "telemetry_module.h"

#include <string.h>

#include "config/model.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"

namespace {
volatile u32* load_area() { return reinterpret_cast<volatile u32*>(static_cast<uintptr_t>(MODULE_AREA)); }
}  // namespace

namespace bench {

void telemetry_on(void) {
    // r0 carries the command in and the result out, so overwriting it returns 2 whatever the
    // command.
    static const u16 kAnswer[] = {0x2002, 0x4770};  // movs r0, #2; bx lr
    Model.protocol = PROTOCOL_PPM;
    load_area()[0] = PROTOCOL_PPM;
    memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(MODULE_AREA + MODULE_ENTRY_OFFSET)), kAnswer, sizeof kAnswer);
}

// Clears only the protocol number in the first word; the two instructions stay in place.
void telemetry_off(void) { load_area()[0] = 0; }

}  // namespace bench
