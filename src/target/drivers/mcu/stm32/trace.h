// Messages for a debugger on the trace port (and for the emulator, which
// prints them): the firmware's one way to say something without a screen.
#pragma once
#include "common.h"

// Sends one message; costs next to nothing when no debugger listens.
void TRACE_Message(const char* text);
