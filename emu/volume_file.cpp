/*
 * Finds a file on a FAT volume through the store's logical bytes. geometry() checks the boot
 * sector and works out where each area starts, read_root_file() scans the root entries for the
 * name, and read_chain() follows the file's clusters until it has the size the entry gives. A
 * broken chain yields nothing, while an empty file yields an empty string.
 */
#include "volume_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/chips/spi_flash.h"

namespace emu {
namespace {

constexpr uint32_t kEntryBytes = 32;
// The cluster count alone decides the type: 4084 is FAT12, 4085 is FAT16.
constexpr uint32_t kMinFat16Clusters = 4085, kMinFat32Clusters = 65525;

struct Geometry {
    uint32_t fat_at, root_at, root_entries, data_at, cluster_bytes, clusters;
    bool fat16;
};

// Little-endian: bytes 34 12 (hex) read as 0x1234. The caller keeps at + n within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

bool power_of_two(uint32_t v) { return v && !(v & (v - 1)); }

std::optional<Geometry> geometry(const sim::FlashStore& store) {
    const std::vector<uint8_t> boot = store.logical(0, 64);
    const uint32_t sector = le(boot, 11, 2), per_cluster = boot[13], reserved = le(boot, 14, 2);
    const uint32_t fats = boot[16], root_entries = le(boot, 17, 2), fat_sectors = le(boot, 22, 2);
    // A zero 16-bit sector count means the 32-bit field holds the total.
    const uint32_t total = le(boot, 19, 2) ? le(boot, 19, 2) : le(boot, 32, 4);
    if (sector < 512 || sector > 4096 || !power_of_two(sector) || !power_of_two(per_cluster) || !fats ||
        !fat_sectors || !reserved || !root_entries)
        return std::nullopt;
    // Rounded up to whole sectors: at 512 bytes each, 512 entries take 32 and 513 take 33.
    const uint64_t root_sectors = (uint64_t{root_entries} * kEntryBytes + sector - 1) / sector;
    const uint64_t data_sector = reserved + uint64_t{fats} * fat_sectors + root_sectors;
    // Without the second test, the subtraction below could wrap around.
    if (uint64_t{total} * sector > store.size() || data_sector >= total) return std::nullopt;
    const uint32_t clusters = static_cast<uint32_t>((total - data_sector) / per_cluster);
    if (clusters >= kMinFat32Clusters) return std::nullopt;
    return Geometry{reserved * sector,
                    static_cast<uint32_t>((reserved + uint64_t{fats} * fat_sectors) * sector),
                    root_entries,
                    static_cast<uint32_t>(data_sector * sector),
                    per_cluster * sector,
                    clusters,
                    clusters >= kMinFat16Clusters};
}

// The FAT entry of cluster `c`: the next cluster of its file.
uint32_t next_cluster(const sim::FlashStore& store, const Geometry& g, uint32_t c) {
    if (g.fat16) return le(store.logical(g.fat_at + 2 * c, 2), 0, 2);
    // Two 12-bit entries share three bytes: cluster 4 is the low 12 bits at offset 6, cluster 5
    // the high 12 bits at offset 7.
    const uint32_t pair = le(store.logical(g.fat_at + c + c / 2, 2), 0, 2);
    return c & 1 ? pair >> 4 : pair & 0xFFF;
}

std::optional<std::string> read_chain(const sim::FlashStore& store, const Geometry& g, uint32_t cluster,
                                      uint32_t size) {
    std::string out;
    // A chain is no longer than the volume has clusters; a loop ends there.
    for (uint32_t steps = 0; out.size() < size; ++steps) {
        // Data clusters run from 2 to clusters + 1. Free and end-of-chain marks fall outside, so a
        // chain shorter than the file's size fails here.
        if (cluster < 2 || cluster >= g.clusters + 2 || steps >= g.clusters) return std::nullopt;
        const uint32_t n = std::min<uint32_t>(g.cluster_bytes, size - static_cast<uint32_t>(out.size()));
        const std::vector<uint8_t> bytes = store.logical(g.data_at + (cluster - 2) * g.cluster_bytes, n);
        out.append(bytes.begin(), bytes.end());
        cluster = next_cluster(store, g, cluster);
    }
    return out;
}

}  // namespace

std::optional<std::string> read_root_file(const sim::FlashStore& store, std::string_view name) {
    const std::optional<Geometry> g = geometry(store);
    if (!g) return std::nullopt;
    for (uint32_t i = 0; i < g->root_entries; ++i) {
        const std::vector<uint8_t> e = store.logical(g->root_at + i * kEntryBytes, kEntryBytes);
        if (e[0] == 0) break;  // no entries follow
        const uint8_t attr = e[11];
        // Skips deleted entries (0xE5), volume labels (0x08) and folders (0x10); long-name entries
        // carry the label bit too.
        if (e[0] == 0xE5 || (attr & 0x18) || std::string_view(reinterpret_cast<const char*>(e.data()), 11) != name)
            continue;
        const uint32_t size = le(e, 28, 4);
        if (size == 0) return std::string();
        return read_chain(store, *g, le(e, 26, 2), size);
    }
    return std::nullopt;
}

}  // namespace emu
