// The SPI NOR flash chip that holds the volume.
#pragma once
#include "common.h"

void SPIFlash_Init(void);
void SPIFlash_BlockWriteEnable(u8 enable);
