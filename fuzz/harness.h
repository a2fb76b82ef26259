// What every fuzz target shares: the simulated part powered on, and a
// volume built and mounted, for each input; the fuzzed bytes as text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "volume.h"

namespace fuzz {

// The largest fuzzed file a target puts on its volume.
constexpr size_t kMaxFile = 256 * 1024;

// Builds the volume, brings the flash driver and the file layer up over it
// as start-up does; false when the firmware did not mount it.
bool boot(Fat type, const std::vector<VolumeFile>& files, Geometry* g = nullptr,
          std::vector<PlacedFile>* placed = nullptr);

// The text of a file the builder placed, up to its first zero byte (erased
// flash after what the firmware wrote) or its clusters' end.
std::string_view placed_text(const Geometry& g, const PlacedFile& f);

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with a finding: the message on stderr, then abort, which
// libFuzzer and the replay both report as a crash.
[[noreturn]] void finding(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fuzz

// The entry points libFuzzer calls; the replay program calls the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
