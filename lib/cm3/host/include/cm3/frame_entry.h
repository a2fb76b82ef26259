// Exception entries that hand their handler the exception frame. On the host
// the simulated part keeps the frame (and the stack above it) that a fault
// action provides; `handler` is called with it and `arg`.
#pragma once
#include <stdint.h>

uint32_t* cm_host_exception_frame(void);

#define CM3_FRAME_ENTRY(entry, handler, arg) \
    extern "C" void entry(void) { handler(cm_host_exception_frame(), arg); }
