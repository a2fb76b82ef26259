// The test side of the probe module image: what each command answers and how
// often it was asked. The image is linked against the test executable and
// reaches both by name.
#pragma once
#include "protocol/interface.h"

extern uintptr_t probe_answers[PROTOCMD_MAX_ID + 1];
extern u32 probe_calls[PROTOCMD_MAX_ID + 1];
