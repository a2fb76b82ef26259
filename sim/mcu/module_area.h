// The RAM the firmware loads protocol module images into, at the address the
// images are linked for. On the host it is a section of the executable at
// that address; it is larger than the part's 4 KB since x86-64 code is bigger.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sim {

constexpr uintptr_t kModuleArea = 0x20004000;
constexpr size_t kModuleAreaSize = 0x10000;

// Clears the area, as at power-on (and makes it executable, once).
void reset_module_area();

}  // namespace sim
