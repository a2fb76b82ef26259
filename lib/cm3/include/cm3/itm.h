// The instrumentation trace macrocell: short messages for a debugger
// watching the trace port.
#pragma once
#include "cm3/common.h"

// Sends `text` and a terminating NUL on stimulus port 0 when a debugger has
// enabled tracing and the port; otherwise returns at once, so firmware may
// call it whether or not anyone listens.
void itm_send_message(const char* text);
