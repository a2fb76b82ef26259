/*
 * Forwards each trace text unchanged to the ITM send routine.
 */
#include "trace.h"

#include "cm3/itm.h"

void TRACE_Message(const char* text) { itm_send_message(text); }
