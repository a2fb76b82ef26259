// Test fixture part: a mkfs.fat volume filled by mtools, the firmware booted
// over it, and byte patches for damaged images.
#pragma once
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"

namespace qvtest {

// The tests format with the same sector size (-S 4096), so a volume sector is also the unit the
// flash erases.
constexpr uint32_t kSector = 4096;

// i * 31 alone repeats after 256 bytes and would make all sectors alike. The i / 251 term tells
// them apart: with seed 1, byte 0 is 7 and byte 4096 is 23.
inline std::string pattern(size_t n, unsigned seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return s;
}

// A whole image file, to keep and to put back.
inline std::string file_bytes(const std::string& path) {
    // Opened at its end, so that tellg() gives the size. The file must exist.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}
inline void set_file_bytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary and closes with the statement, so the bytes are in the file before
    // the next boot.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads and patches the image file while no chip uses it.
struct ImageFile {
    std::string path;
    // Bytes past the end of the file come back as 0, as the buffer starts out zeroed.
    std::vector<uint8_t> read(uint64_t at, size_t n) const {
        std::vector<uint8_t> b(n);
        std::ifstream f(path, std::ios::binary);
        f.seekg(static_cast<std::streamoff>(at));
        f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
        return b;
    }
    void write(uint64_t at, const std::vector<uint8_t>& b) const {
        // Opening for reading as well keeps the rest of the file; with out alone it would be
        // emptied.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(at));
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void put16(uint64_t at, uint16_t v) const { write(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    void put32(uint64_t at, uint32_t v) const {
        put16(at, static_cast<uint16_t>(v));
        put16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    uint16_t get16(uint64_t at) const {
        const auto b = read(at, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
};

// Where mkfs.fat put things (volume at sector 0).
struct Layout {
    // The first three count in sectors from the start of the volume, csize is sectors per cluster.
    uint32_t fat, root, data, csize;
    bool fat12;
    explicit Layout(const ImageFile& img) {
        const auto b = img.read(0, 64);
        csize = b[13];
        fat = static_cast<uint32_t>(b[14] | b[15] << 8);
        const uint32_t fatsz = static_cast<uint32_t>(b[22] | b[23] << 8);
        root = fat + fatsz * b[16];
        // 128 entries of 32 bytes fill a sector, so 512 entries take 4.
        data = root + static_cast<uint32_t>(b[17] | b[18] << 8) / 128;
        fat12 = b[57] == '1' && b[58] == '2';  // "FAT12" at byte 54
    }
    // Byte offset of a cluster, for c from 2 on. With data at 7 and one sector per cluster,
    // cluster 5 is sector 10, byte 40960.
    uint64_t cluster(uint32_t c) const { return (data + (c - 2) * csize) * uint64_t{kSector}; }
    // Sets FAT entry c in the first FAT.
    void set_fat(const ImageFile& img, uint32_t c, uint32_t v) const {
        const uint64_t base = uint64_t{fat} * kSector;
        if (!fat12) return img.put16(base + c * 2, static_cast<uint16_t>(v));
        // Two entries share three bytes. Entry 5 starts in the middle of byte 7 and takes the
        // upper 12 bits of the word there; entry 4 takes the lower 12 bits of the word at byte 6.
        // The other four bits belong to the neighbour and are kept.
        const uint64_t at = base + c + c / 2;
        uint16_t w = img.get16(at);
        w = c & 1 ? static_cast<uint16_t>((w & 0x000F) | v << 4) : static_cast<uint16_t>((w & 0xF000) | (v & 0xFFF));
        img.put16(at, w);
    }
};

// The flash chip over the volume, as start-up brings it up; FS_Init's answer.
class FatBoard : public PoweredBoard {
  protected:
    // The chip is fitted before power comes on, and it is identified and made writable before
    // FS_Init mounts from it. The default id is an 8 MB chip.
    int boot(uint32_t id = 0xEF4017) {
        vol_.fit(id);
        cm3_host_power_on();
        SPIFlash_Init();
        SPIFlash_BlockWriteEnable(1);
        return FS_Init();
    }
    ImageFile image() const { return {vol_.path()}; }
    static std::vector<std::string> list(const char* path) {
        std::vector<std::string> names;
        if (!FS_OpenDir(path)) return {"(cannot open)"};
        char name[13];
        int kind;
        while ((kind = FS_ReadDir(name)) != 0) names.push_back(std::string(name) + (kind == 2 ? "/" : ""));
        FS_CloseDir();
        return names;
    }
    static std::string read_all(tazu_FILE* f, size_t limit = 1 << 20) {
        std::string s(limit, 0);
        // The length comes from the position, as tazu_fread can report more than it read. The file
        // must therefore stand at its start.
        const size_t n = tazu_fread(s.data(), 1, limit, f) ? static_cast<size_t>(tazu_ftell(f)) : 0;
        s.resize(n);
        return s;
    }
    Volume vol_;
};

}  // namespace qvtest
