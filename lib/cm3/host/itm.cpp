// Host backend: the trace port hands each message to the simulator whole.
#include "access.h"
#include "cm3/itm.h"

void itm_send_message(const char* text) { cm3host::access().itm.send(text); }
