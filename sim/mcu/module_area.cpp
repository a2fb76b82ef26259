#include "sim/mcu/module_area.h"

#include <sys/mman.h>

#include <cstring>

#include "sim/mcu/mcu.h"

namespace sim {
namespace {
// Part of the executable, placed at the area's address by the link
// (--section-start), so the kernel lays the heap out above it: a mapping made
// at run time could find the heap already there, as its start is random.
alignas(4096) __attribute__((section(".qv_module_area"), used)) unsigned char g_area[kModuleAreaSize];
}  // namespace

void reset_module_area() {
    static bool executable = false;
    if (!executable) {
        if (reinterpret_cast<uintptr_t>(g_area) != kModuleArea)
            halt(1, "the module load area is not linked at 0x20004000");
        if (mprotect(g_area, kModuleAreaSize, PROT_READ | PROT_WRITE | PROT_EXEC) != 0)
            halt(1, "cannot make the module load area executable");
        executable = true;
    }
    std::memset(g_area, 0, kModuleAreaSize);
}

}  // namespace sim
