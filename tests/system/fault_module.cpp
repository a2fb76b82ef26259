// A module image that passes both of the loader's checks and holds bad code:
// its start stores to an address nothing maps.
#include "protocol/interface.h"

MODULE_ENTRY uintptr_t FAULT_Cmds(enum ProtoCmds cmd) {
    if (cmd != PROTOCMD_INIT) return 0;
    uintptr_t nowhere = 16;
    asm("" : "+r"(nowhere));  // a store the compiler cannot see through
    *reinterpret_cast<volatile u32*>(nowhere) = 0;
    return 0;
}
