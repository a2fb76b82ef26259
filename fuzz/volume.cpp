/*
 * Lays out a small FAT12 or FAT16 volume on the RAM chip and reads FAT entries back from it. The
 * geometry is settled first, then the chip is fitted and the boot sector written. A Builder then
 * stores file data and directory entries straight on the chip while it collects the cluster chains
 * in memory, and finish() writes those out as two equal FATs. Clusters are handed out in rising
 * order and never freed, so each file's chain is one consecutive run.
 */
#include "volume.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "ram_flash.h"

namespace fuzz {
namespace {

// 512 entries of 32 bytes fill exactly four 4096-byte sectors, so the root ends on a sector
// boundary.
constexpr uint32_t kRootEntries = 512;
constexpr uint32_t kEntrySize = 32;
constexpr uint32_t kEndOfChain = 0xFFFF;
// Small enough that a whole-FAT pass costs little; FAT16 needs more than
// 4084 clusters, so the largest chip.
constexpr uint32_t kFat12Sectors = 128;
constexpr uint32_t kFat16Sectors = 4096;

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The FAT's size depends on the cluster count, which depends on the space the FATs leave, so the
// FAT grows until it fits. For FAT16, one sector leaves 4091 entries needing 8182 bytes, too many;
// two leave 4089 entries needing 8178 bytes, which fit in 8192.
Geometry geometry(Fat type) {
    Geometry g{};
    g.fat12 = type == Fat::fat12;
    g.sectors = g.fat12 ? kFat12Sectors : kFat16Sectors;
    g.fat_base = 1;
    g.fat_sectors = 1;
    for (;;) {
        g.root_base = g.fat_base + 2 * g.fat_sectors;
        g.data_base = g.root_base + kRootEntries * kEntrySize / kSector;
        // Cluster numbers start at 2, so the table has two entries more than there are data
        // sectors.
        g.entries = g.sectors - g.data_base + 2;
        const uint32_t fat_bytes = g.fat12 ? (g.entries * 3 + 1) / 2 : g.entries * 2;
        if (fat_bytes <= g.fat_sectors * kSector) return g;
        ++g.fat_sectors;
    }
}

void write_boot_sector(const Geometry& g) {
    uint8_t b[512] = {0xEB, 0x3C, 0x90, 'F', 'U', 'Z', 'Z', 'V', 'O', 'L', ' '};
    put16(b + 11, kSector);
    // One sector per cluster; cluster addresses and the one-sector steps in add_file rely on it.
    b[13] = 1;
    put16(b + 14, g.fat_base);
    b[16] = 2;
    put16(b + 17, kRootEntries);
    put16(b + 19, g.sectors < 0x10000 ? g.sectors : 0);
    b[21] = 0xF8;
    put16(b + 22, g.fat_sectors);
    b[38] = 0x29;
    std::memcpy(b + 43, "FUZZ       ", 11);
    std::memcpy(b + 54, g.fat12 ? "FAT12   " : "FAT16   ", 8);
    put16(b + 510, 0xAA55);
    ram_flash_put(0, b, sizeof b);
}

void write_fats(const Geometry& g, const std::vector<uint32_t>& fat) {
    std::vector<uint8_t> bytes(size_t{g.fat_sectors} * kSector);
    for (uint32_t c = 0; c < fat.size(); ++c) {
        if (!g.fat12) {
            put16(&bytes[c * 2], fat[c]);
            continue;
        }
        // Two FAT12 entries share three bytes, so each write keeps its neighbour's half byte.
        // Entry 3 starts at byte 4: the value 0xABC puts C in that byte's high half and 0xAB in
        // byte 5.
        uint8_t* p = &bytes[c + c / 2];
        const uint32_t v = fat[c] & 0xFFF;
        if (c & 1) {
            p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (v << 4));
            p[1] = static_cast<uint8_t>(v >> 4);
        } else {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (v >> 8));
        }
    }
    for (uint32_t copy = 0; copy < 2; ++copy)
        ram_flash_put((g.fat_base + copy * g.fat_sectors) * kSector, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The 11-byte 8.3 form of one path segment.
void short_name(const std::string& segment, uint8_t out[11]) {
    // Short parts stay padded with spaces and long ones are cut: "config.ini" becomes "CONFIG
    // INI". Names in one folder must therefore differ within their 8.3 form.
    std::memset(out, ' ', 11);
    const size_t dot = segment.find('.');
    const std::string base = segment.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : segment.substr(dot + 1);
    for (size_t i = 0; i < base.size() && i < 8; ++i) out[i] = static_cast<uint8_t>(std::toupper(base[i]));
    for (size_t i = 0; i < ext.size() && i < 3; ++i) out[8 + i] = static_cast<uint8_t>(std::toupper(ext[i]));
}

// Directory entries are placed in order: the root, then one cluster per folder.
class Builder {
  public:
    // The first two entries are reserved and belong to no chain, which is why allocation starts at
    // 2.
    explicit Builder(const Geometry& g) : g_(g), fat_(g.entries, 0) {
        fat_[0] = g.fat12 ? 0xFF8 : 0xFFF8;
        fat_[1] = g.fat12 ? 0xFFF : 0xFFFF;
    }

    PlacedFile add_file(const std::string& path, std::string_view content) {
        const size_t slash = path.rfind('/');
        const uint32_t dir = slash == std::string::npos ? 0 : folder(path.substr(0, slash));
        // Rounds up: 5000 bytes take two clusters, the second holding 904 bytes and then zeros. An
        // empty file takes none and has first cluster 0.
        const uint32_t clusters = static_cast<uint32_t>((content.size() + kSector - 1) / kSector);
        const uint32_t first = clusters ? allocate(clusters) : 0;
        for (uint32_t i = 0; i < clusters; ++i) {
            const uint32_t at = static_cast<uint32_t>(g_.cluster_address(first + i));
            const size_t n = std::min<size_t>(kSector, content.size() - size_t{i} * kSector);
            ram_flash_put(at, content.data() + size_t{i} * kSector, static_cast<uint32_t>(n));
        }
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const uint32_t entry = add_entry(dir, name, 0x20, first, static_cast<uint32_t>(content.size()));
        return {first, clusters, entry};
    }

    // Call it after the last add_file; until then the chains exist only in memory.
    void finish() { write_fats(g_, fat_); }

  private:
    uint32_t allocate(uint32_t n) {
        const uint32_t first = next_;
        if (first + n > g_.entries) std::abort();  // a fuzz target's own files always fit
        // Each cluster points to the next and the last gets the end mark: three from 5 give 5 to
        // 6, 6 to 7, 7 to end. The mask cuts the mark to 12 bits for FAT12.
        for (uint32_t i = 0; i < n; ++i) fat_[first + i] = i + 1 < n ? first + i + 1 : kEndOfChain & (g_.fat12 ? 0xFFF : 0xFFFF);
        next_ += n;
        return first;
    }

    // The cluster of folder `path`, made with its parents on first use.
    uint32_t folder(const std::string& path) {
        if (auto it = folders_.find(path); it != folders_.end()) return it->second;
        const size_t slash = path.rfind('/');
        const uint32_t parent = slash == std::string::npos ? 0 : folder(path.substr(0, slash));
        const uint32_t c = allocate(1);
        folders_[path] = c;
        add_entry(c, ".", 0x10, c, 0);
        // For a folder directly under the root, the parent is cluster 0, which stands for the
        // root.
        add_entry(c, "..", 0x10, parent, 0);
        add_entry(parent, slash == std::string::npos ? path : path.substr(slash + 1), 0x10, c, 0);
        return c;
    }

    uint32_t add_entry(uint32_t dir, const std::string& name, uint8_t attr, uint32_t cluster, uint32_t size) {
        uint32_t& used = used_[dir];
        const uint32_t base = dir ? static_cast<uint32_t>(g_.cluster_address(dir)) : g_.root_base * kSector;
        // Entries are packed without gaps. A folder has one cluster, so it holds 4096 / 32 = 128
        // entries, the two dot entries included; callers must stay within that.
        const uint32_t address = base + used++ * kEntrySize;
        uint8_t e[kEntrySize] = {};
        // The dot names are stored as they are, since short_name would split them at the dot and
        // lose it.
        if (name == "." || name == "..") {
            std::memset(e, ' ', 11);
            std::memcpy(e, name.data(), name.size());
        } else {
            short_name(name, e);
        }
        e[11] = attr;
        put16(e + 26, cluster);
        put32(e + 28, size);
        ram_flash_put(address, e, sizeof e);
        return address;
    }

    // Held by reference, so the geometry must outlive the builder.
    const Geometry& g_;
    std::vector<uint32_t> fat_;
    uint32_t next_ = 2;
    std::map<std::string, uint32_t> folders_;
    std::map<uint32_t, uint32_t> used_;  // entries used per folder cluster, 0 the root
};

}  // namespace

Geometry build_volume(Fat type, const std::vector<VolumeFile>& files, std::vector<PlacedFile>* placed) {
    const Geometry g = geometry(type);
    // Must come before the first put, which is checked against the fitted size.
    fit_ram_flash(g.sectors);
    write_boot_sector(g);
    Builder b(g);
    for (const VolumeFile& f : files) {
        const PlacedFile p = b.add_file(f.path, f.content);
        if (placed) placed->push_back(p);
    }
    b.finish();
    return g;
}

uint32_t fat_entry(uint32_t fat_base, bool fat12, uint32_t c) {
    // Reads the chip as it is now, so changes made since the build are seen.
    const uint8_t* fat = ram_flash_bytes() + size_t{fat_base} * kSector;
    if (!fat12) return static_cast<uint32_t>(fat[c * 2] | fat[c * 2 + 1] << 8);
    const uint32_t w = static_cast<uint32_t>(fat[c + c / 2] | fat[c + c / 2 + 1] << 8);
    // An odd entry sits in the upper 12 bits of the two bytes read, an even one in the lower 12.
    return c & 1 ? w >> 4 : w & 0xFFF;
}

}  // namespace fuzz
