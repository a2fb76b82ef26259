/*
 * Storage for the probe module's answers and call counters, indexed by command number.
 */
#include "protocol/probe.h"

uintptr_t probe_answers[PROTOCMD_MAX_ID + 1];
u32 probe_calls[PROTOCMD_MAX_ID + 1];
