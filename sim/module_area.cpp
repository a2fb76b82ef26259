/*
 * Maps a fixed, executable memory region on the first call and zeroes it on each call.
 */
#include "sim/module_area.h"

#include <sys/mman.h>

#include <cstring>

#include "sim/mcu.h"

namespace sim {

void reset_module_area() {
    static void* area = nullptr;
    if (!area) {
        void* p = mmap(reinterpret_cast<void*>(kModuleArea), kModuleAreaSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // Kernels that do not know MAP_FIXED_NOREPLACE may return another address, so the result
        // is compared with the wanted one, which also catches MAP_FAILED.
        if (p != reinterpret_cast<void*>(kModuleArea)) halt(1, "cannot map the module load area at 0x20004000");
        area = p;
    }
    std::memset(area, 0, kModuleAreaSize);
}

}  // namespace sim
