// A flash chip in RAM behind the flash driver's own operations, for the fuzz
// targets: the logical bytes the firmware sees (erased reads 0, programming
// ORs bits in), every program and erase reported to a watcher, and any access
// past the chip an abort rather than a wrap.
#pragma once
#include <cstdint>
#include <functional>

namespace fuzz {

constexpr uint32_t kSector = 4096;

struct FlashOp {
    bool erase;
    uint32_t address;
    uint32_t length;  // kSector for an erase
};

// Fits a blank chip of `sectors` 4096-byte sectors; the driver reports that
// many to the firmware at its next detection. Clears only what the last run
// touched, so fitting again is cheap.
void fit_ram_flash(uint32_t sectors);
// The chip's bytes, for the checks; put() stores bytes as they are, for the
// volume builder (no watcher sees it).
const uint8_t* ram_flash_bytes();
void ram_flash_put(uint32_t address, const void* data, uint32_t length);
uint32_t ram_flash_sectors();
// Called for every program and erase the firmware sends; null to stop.
void watch_ram_flash(std::function<void(const FlashOp&)> watcher);

}  // namespace fuzz
