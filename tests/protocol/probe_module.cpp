// A module image for the manager's tests: each command answers what the test
// put in probe_answers, and is counted in probe_calls (both live in the test
// executable the image is linked against).
#include "protocol/interface.h"

extern uintptr_t probe_answers[PROTOCMD_MAX_ID + 1];
extern u32 probe_calls[PROTOCMD_MAX_ID + 1];

MODULE_ENTRY uintptr_t PROBE_Cmds(enum ProtoCmds cmd) {
    ++probe_calls[cmd];
    return probe_answers[cmd];
}
