// The standard (helicopter) mixer mode. Until it lands every model is an
// advanced one and its lines stay as the file gives them.
#include "mixer_standard.h"

void STDMIXER_Preset(void) {}
void STDMIXER_SetChannelOrderByProtocol(void) {}
