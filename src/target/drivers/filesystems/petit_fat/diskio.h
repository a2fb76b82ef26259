// The disk layer: filesystem sectors are the flash chip's 4096-byte erase
// sectors, forwarded to a table of storage back-ends by drive index.
#pragma once
#include "common.h"

constexpr u32 SECTOR_SIZE = 4096;

enum DRESULT : u8 { RES_OK = 0, RES_ERROR, RES_NOTRDY, RES_PARERR };
enum : u8 { STA_NOINIT = 0x01 };

struct DiskBackend {
    void (*ReadBytes)(u32 address, u32 length, u8* buffer);
    int (*ReadBytesStopCR)(u32 address, u32 length, u8* buffer);
    void (*WriteBytes)(u32 address, u32 length, const u8* buffer);
    void (*EraseSector)(u32 address);
};

extern u8 _drive_num;
extern u8 _stop_on_cr;

u8 disk_initialize(void);
DRESULT disk_readp(void* dest, u32 sector, u16 offset, u16 count);
DRESULT disk_readp_cnt(void* dest, u32 sector, u16 offset, u16 count, u16* actual);
// The writers give RES_ERROR, and send nothing, for a chip that is only read.
DRESULT disk_writep_rand(const void* src, u32 sector, u16 offset, u16 count);
DRESULT disk_writep(const void* buff, u32 sc);
