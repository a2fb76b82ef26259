// Builds a FAT12 or FAT16 volume straight onto the RAM flash chip, with the
// files (and the folders their paths name) a fuzz target needs: one sector a
// cluster, two FATs, 512 root entries, every file in consecutive clusters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

enum class Fat { fat12, fat16 };

struct VolumeFile {
    std::string path;  // "models/model1.ini": folders are made as needed
    std::string_view content;
};

struct Geometry {
    uint32_t sectors;      // of the volume, and of the chip it is built on
    uint32_t fat_base;     // first sector of the first FAT
    uint32_t fat_sectors;  // per FAT
    uint32_t root_base;    // first root directory sector
    uint32_t data_base;    // sector of cluster 2
    uint32_t entries;      // FAT entries: clusters + 2
    bool fat12;
    uint64_t cluster_address(uint32_t c) const { return (data_base + uint64_t{c} - 2) * 4096; }
};

struct PlacedFile {
    uint32_t first_cluster;  // 0 for an empty file
    uint32_t clusters;
    uint32_t dir_entry;  // flash address of its directory entry
};

// Fits a blank chip and builds the volume on it; `placed` gets one record per
// file, in order.
Geometry build_volume(Fat type, const std::vector<VolumeFile>& files, std::vector<PlacedFile>* placed = nullptr);

// Entry c of the FAT at sector fat_base as the chip holds it now.
uint32_t fat_entry(uint32_t fat_base, bool fat12, uint32_t c);

}  // namespace fuzz
