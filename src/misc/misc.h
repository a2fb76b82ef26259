// Small shared services: strings, UTF-8, random numbers, CRC-32, the
// transmitter identity, key waits and USB mode entry.
#pragma once
#include "common.h"

extern u32 rand_seed;

extern "C" size_t strlcpy(char* dst, const char* src, size_t size);
// As strlcpy, but a UTF-8 character that does not fit is left out whole.
void utf8_strlcpy(char* dst, const char* src, size_t size);
void tempstring_cpy(const char* src);
int exact_atoi(const char* str);
// n / d, and the remainder in *rem when given: a bit a step, so the few values
// that pass 32 bits need no 64-bit division routine in the image.
u64 u64_divmod(u64 n, u32 d, u32* rem);
const char* utf8_to_u32(const char* str, u32* ch);
u32 rand32_r(u32* seed, u8 update);
u32 rand32(void);
u32 Crc(const void* buffer, u32 size);
void MCU_SerialNumber(u8* var, int len);
int fexists(const char* path);
void wait_press(void);
void wait_release(void);
[[noreturn]] void USB_Connect(void);
void printstr(const char* str, int len);
