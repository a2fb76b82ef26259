// The module switch on the radio bus. Until its driver lands no switch answers.
#include "target/tx/tazu/common/spi_proto.h"

int PROTOCOL_SetSwitch(int) { return 0; }
