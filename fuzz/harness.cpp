/*
 * Powers the simulated part on over a freshly built volume for each input, and lets targets read a
 * placed file back or stop on a finding. The volume comes before the flash driver's start, because
 * the driver takes its sector count from the fitted chip.
 */
#include "harness.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cm3/host.h"
#include "ram_flash.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"

namespace fuzz {

bool boot(Fat type, const std::vector<VolumeFile>& files, Geometry* g, std::vector<PlacedFile>* placed) {
    // A power-on for every input, so each starts from the firmware's reset
    // state and a finding replays alone.
    cm3_host_power_on();
    const Geometry built = build_volume(type, files, placed);
    if (g) *g = built;
    SPIFlash_Init();
    // Lifts the write protection; while it is on, the chip drops programs and erases.
    SPIFlash_BlockWriteEnable(1);
    std::memset(&drive[0], 0, sizeof drive[0]);
    return FS_Init() == 1;
}

std::string_view placed_text(const Geometry& g, const PlacedFile& f) {
    if (!f.clusters) return {};
    const char* at = reinterpret_cast<const char*>(ram_flash_bytes() + g.cluster_address(f.first_cluster));
    // The builder makes one cluster one sector and gives a file consecutive clusters.
    const size_t room = size_t{f.clusters} * kSector;
    const void* end = std::memchr(at, 0, room);
    return {at, end ? static_cast<size_t>(static_cast<const char*>(end) - at) : room};
}

void finding(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("finding: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

}  // namespace fuzz
