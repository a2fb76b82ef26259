// One file in RAM standing in for the file layer in the Cortex-M3 benchmarks,
// so their figures are the processor's work without the flash traffic.
#pragma once
#include <string>

#include "common.h"

namespace bench {

// The file at `path` now holds `text` (one sector at most).
void mem_file_put(const char* path, const std::string& text);

}  // namespace bench
