/*
 * Turns a sector and offset into a linear flash address and forwards the access to the back-end
 * that _drive_num selects. Reads and disk_writep_rand carry their full position, while disk_writep
 * is a small protocol whose position persists in write_address between calls.
 */
#include "target/drivers/filesystems/petit_fat/diskio.h"

#include "target/drivers/storage/spi_flash.h"

u8 _drive_num;
u8 _stop_on_cr;

namespace {

const DiskBackend kBackends[] = {
    {SPIFlash_ReadBytes, SPIFlash_ReadBytesStopCR, SPIFlash_WriteBytes, SPIFlash_EraseSector},
};
constexpr u8 kDrives = sizeof kBackends / sizeof kBackends[0];

// The running address of the streaming sector writer.
u32 write_address;

// An index past the table falls back to entry 0, so a bad _drive_num never reads beyond kBackends.
const DiskBackend& backend(void) { return kBackends[_drive_num < kDrives ? _drive_num : 0]; }
u32 flash_address(u32 sector, u16 offset) { return sector * SECTOR_SIZE + offset; }
// A chip the flash driver did not recognise is only read.
bool writable(void) { return Mass_Block_Count != 0; }

}  // namespace

u8 disk_initialize(void) { return 0; }

DRESULT disk_readp(void* dest, u32 sector, u16 offset, u16 count) {
    backend().ReadBytes(flash_address(sector, offset), count, static_cast<u8*>(dest));
    return RES_OK;
}

DRESULT disk_readp_cnt(void* dest, u32 sector, u16 offset, u16 count, u16* actual) {
    u8* d = static_cast<u8*>(dest);
    if (_stop_on_cr) {
        *actual = static_cast<u16>(backend().ReadBytesStopCR(flash_address(sector, offset), count, d));
    } else {
        backend().ReadBytes(flash_address(sector, offset), count, d);
        *actual = count;
    }
    return RES_OK;
}

DRESULT disk_writep_rand(const void* src, u32 sector, u16 offset, u16 count) {
    if (!writable()) return RES_ERROR;
    backend().WriteBytes(flash_address(sector, offset), count, static_cast<const u8*>(src));
    return RES_OK;
}

// Three calls in one: no buffer with a sector erases it and starts there, a buffer appends sc
// bytes, and neither ends the stream. Sector 0 therefore cannot be started, and ending succeeds
// even on a read-only chip.
DRESULT disk_writep(const void* buff, u32 sc) {
    if ((buff || sc) && !writable()) return RES_ERROR;
    if (buff) {
        backend().WriteBytes(write_address, sc, static_cast<const u8*>(buff));
        write_address += sc;
    } else if (sc) {
        write_address = sc * SECTOR_SIZE;
        backend().EraseSector(write_address);
    } else {
        write_address = 0;
    }
    return RES_OK;
}
