// Types shared by all firmware code: fixed width only, since the part and the
// host disagree on `char` signedness and enum sizes.
#pragma once
#include <stddef.h>
#include <stdint.h>

typedef uint8_t u8;
typedef int8_t s8;
typedef uint16_t u16;
typedef int16_t s16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;

// Value scale: +-10000 is +-100 %.
constexpr s32 CHAN_MAX_VALUE = 10000;
constexpr s32 CHAN_MIN_VALUE = -10000;

// The shared text buffer for one text callback at a time.
constexpr int TEMPSTRING_SIZE = 400;
extern char tempstring[TEMPSTRING_SIZE];
