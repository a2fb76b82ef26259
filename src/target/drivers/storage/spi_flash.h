// The SPI NOR flash chip that holds the volume. Every byte passes through
// complemented, so an erased chip reads as zeros and programming can only
// turn logical 0 bits into 1 bits.
#pragma once
#include "common.h"

// How the fitted chip is spoken to: one record, filled by detection.
struct SpiFlashConfig {
    u8 protect_mask;  // status-register bits that protect all blocks; 0: a block-protection register
    u8 sr_enable;     // sent alone before a status or protection write (0x50 or 0x06)
    u8 use_aai;       // 1: auto-address-increment steps; 0: one page-program command
    u8 write_cmd;     // auto-address-increment program command (0xAD word, 0xAF byte steps)
    u8 write_size;    // bytes per auto-address-increment step
    u8 fast_read;     // 1: read with 0x0B and a dummy byte; 0: with 0x03
};
extern SpiFlashConfig SPIFlash_Config;
// 4096-byte sectors of the detected chip, 0 when it is not recognised. An
// unrecognised chip is only read: programs, erases and protection changes
// are never sent to it.
extern u32 Mass_Block_Count;

u32 SPIFlash_Init(void);
u32 detect_memory_type(void);
u32 SPIFlash_ReadID(void);
void SPIFlash_ReadBytes(u32 address, u32 length, u8* buffer);
// Stops right after a newline; returns the bytes stored.
int SPIFlash_ReadBytesStopCR(u32 address, u32 length, u8* buffer);
void SPIFlash_WriteBytes(u32 address, u32 length, const u8* buffer);
void SPIFlash_WriteByte(u32 address, u8 byte);
void SPIFlash_EraseSector(u32 address);
// Ends whatever command was open (chip select up), waits until the chip is
// idle and leaves it write-disabled: for a writer that may have interrupted
// another in mid-command.
void SPIFlash_WaitIdle(void);
// 1 removes the block protection, 0 protects every block.
void SPIFlash_BlockWriteEnable(u8 enable);
// 1 while every block is protected (since the last BlockWriteEnable(0)).
int SPIFlash_WriteProtected(void);
