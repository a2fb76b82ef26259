// The USB port: the connect line and interrupts (tazu_usb), and the
// mass-storage disk over the flash chip (tazu_msc).
#pragma once
#include "common.h"

void USB_Enable(unsigned use_interrupt);
void USB_Disable(void);
void MSC_Enable(void);
// Ends the disk, then mounts the volume again and finds the data log's and
// the crash log's files anew: the computer may have moved them.
void MSC_Disable(void);
// Blocks of the disk: flash sectors, stored complemented.
int MSC_Read(u32 block, u8* buffer, u16 offset, u16 length);
int MSC_Write(u32 block, const u8* buffer, u16 offset, u16 length);
