// The SPI NOR flash chip that holds the volume. Every byte passes through
// complemented, so an erased chip reads as zeros and programming can only
// turn logical 0 bits into 1 bits.
#pragma once
#include "common.h"

extern u8 SPIFLASH_PROTECT_MASK;
extern u8 SPIFLASH_SR_ENABLE;
extern u8 SPIFLASH_USE_AAI;
extern u8 SPIFLASH_WRITE_CMD;
extern u8 SPIFLASH_WRITE_SIZE;
extern u8 SPIFLASH_FAST_READ;
// 4096-byte sectors of the detected chip, 0 when it is not recognised.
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
