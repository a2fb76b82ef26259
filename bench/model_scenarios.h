// The two model files the model benchmarks load and save, the same on the
// host and on the Cortex-M3.
#pragma once
#include <string>

namespace bench {

// A complex channel of switched mixer lines with 5-point curves, about
// 4000 bytes of text: a file that fills its 4 KB sector.
std::string big_model_text();
// Model 1 of the default volume, a PPM plane: read from the source tree.
std::string typical_model_text();
// A file of the source tree (path relative to its root), empty when missing.
std::string source_text(const char* path);

}  // namespace bench
