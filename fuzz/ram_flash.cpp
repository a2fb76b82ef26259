/*
 * Holds the chip as one static block of bytes and implements the flash driver's functions over it.
 * Fitting sets the size, and detection copies it to Mass_Block_Count; while that count is zero,
 * programs and erases do nothing. A program or erase is range-checked, then reported, then
 * applied, so the watcher still sees the old bytes.
 */
#include "ram_flash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "target/drivers/storage/spi_flash.h"

namespace fuzz {
namespace {

// The largest chip the firmware addresses: 16 MB.
constexpr uint32_t kMaxSectors = 4096;

struct Chip {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t{kMaxSectors} * kSector);
    std::vector<bool> dirty = std::vector<bool>(kMaxSectors);
    uint32_t sectors = 0;
    std::function<void(const FlashOp&)> watcher;
};

Chip& chip() {
    static Chip c;
    return c;
}

// Every access must lie inside the chip: the fuzz targets treat a wrap as a
// finding.
void check_range(const char* what, uint32_t address, uint32_t length) {
    // The sum is taken in 64 bits, so an address near the top of the 32-bit range cannot wrap
    // round and pass.
    const uint64_t end = uint64_t{address} + length;
    if (end <= uint64_t{chip().sectors} * kSector) return;
    std::fprintf(stderr, "ram flash: %s of %u bytes at 0x%08x runs past the %u-sector chip\n", what, length,
                 address, chip().sectors);
    std::abort();
}

void mark(uint32_t address, uint32_t length) {
    // Length must not be zero, which the callers rule out. 10 bytes at 4090 end at 4099, so
    // sectors 0 and 1 are marked.
    for (uint32_t s = address / kSector; s <= (address + length - 1) / kSector; ++s) chip().dirty[s] = true;
}

void report(bool erase, uint32_t address, uint32_t length) {
    if (chip().watcher) chip().watcher({erase, address, length});
}

}  // namespace

void fit_ram_flash(uint32_t sectors) {
    if (sectors > kMaxSectors) std::abort();
    Chip& c = chip();
    // Goes over the full capacity, not the new size, because the last chip may have been larger.
    for (uint32_t s = 0; s < kMaxSectors; ++s) {
        if (!c.dirty[s]) continue;
        std::memset(&c.bytes[size_t{s} * kSector], 0, kSector);
        c.dirty[s] = false;
    }
    c.sectors = sectors;
    // A watcher may hold references into the run that set it, so it does not outlive the refit.
    c.watcher = nullptr;
}

const uint8_t* ram_flash_bytes() { return chip().bytes.data(); }

void ram_flash_put(uint32_t address, const void* data, uint32_t length) {
    if (!length) return;
    check_range("put", address, length);
    std::memcpy(&chip().bytes[address], data, length);
    mark(address, length);
}

uint32_t ram_flash_sectors() { return chip().sectors; }

void watch_ram_flash(std::function<void(const FlashOp&)> watcher) { chip().watcher = std::move(watcher); }

}  // namespace fuzz

using fuzz::chip;
using fuzz::kSector;

// The flash driver's interface, over the chip above.
SpiFlashConfig SPIFlash_Config = {0, 0x06, 0, 0x02, 1, 1};
u32 Mass_Block_Count;

u32 SPIFlash_Init(void) { return detect_memory_type(); }

u32 detect_memory_type(void) {
    Mass_Block_Count = chip().sectors;
    return Mass_Block_Count;
}

u32 SPIFlash_ReadID(void) { return 0xEF4017; }

void SPIFlash_ReadBytes(u32 address, u32 length, u8* buffer) {
    fuzz::check_range("read", address, length);
    std::memcpy(buffer, &chip().bytes[address], length);
}

int SPIFlash_ReadBytesStopCR(u32 address, u32 length, u8* buffer) {
    fuzz::check_range("read", address, length);
    const u8* from = &chip().bytes[address];
    const void* nl = std::memchr(from, '\n', length);
    // The count includes the newline: "ab\ncd" gives 3. Without a newline the full length is
    // copied.
    const u32 n = nl ? static_cast<u32>(static_cast<const u8*>(nl) - from) + 1 : length;
    std::memcpy(buffer, from, n);
    return static_cast<int>(n);
}

namespace {
// Every block protected: the chip ignores programs and erases.
bool write_protected;
}  // namespace

void SPIFlash_WriteBytes(u32 address, u32 length, const u8* buffer) {
    if (!length || !Mass_Block_Count || write_protected) return;
    fuzz::check_range("program", address, length);
    fuzz::report(false, address, length);
    u8* to = &chip().bytes[address];
    // Programming only sets bits: 0x0F over 0xF0 leaves 0xFF. Clearing a bit takes an erase.
    for (u32 i = 0; i < length; ++i) to[i] |= buffer[i];
    fuzz::mark(address, length);
}

void SPIFlash_WriteByte(u32 address, u8 byte) { SPIFlash_WriteBytes(address, 1, &byte); }

void SPIFlash_EraseSector(u32 address) {
    if (!Mass_Block_Count || write_protected) return;
    // Any address within a sector selects it: 0x1234 becomes 0x1000.
    address &= ~(kSector - 1);
    fuzz::check_range("erase", address, kSector);
    fuzz::report(true, address, kSector);
    // No mark is needed, since zeros are what a blank chip holds.
    std::memset(&chip().bytes[address], 0, kSector);
}

void SPIFlash_BlockWriteEnable(u8 enable) { write_protected = !enable; }
int SPIFlash_WriteProtected(void) { return write_protected; }
void SPIFlash_WaitIdle(void) {}
