// The --uart-log observer: a line per line-settings change and a line per
// DMA transfer, stamped in microseconds of virtual time.
#pragma once
#include <cstdio>

#include "sim/mcu/usart.h"

namespace sim {

// Lines look like `# 100 rate=115200 bits=8 parity=N stop=1 duplex=full` and
// `2250 0f a5 00` (time of the first start bit, then the bytes in hex).
void log_uart(Usart& usart, std::FILE* out);

}  // namespace sim
