// Register access for the STM32F1 backend (addresses from RM0008).
#pragma once
#include <stdint.h>

namespace cm3reg {
// Volatile access keeps each register read and write. The helpers below read, change and write
// back without masking interrupts, so a handler's change to the same register in between is lost.
inline volatile uint32_t& r32(uint32_t addr) { return *reinterpret_cast<volatile uint32_t*>(addr); }
inline volatile uint8_t& r8(uint32_t addr) { return *reinterpret_cast<volatile uint8_t*>(addr); }
inline void set_bits(uint32_t addr, uint32_t bits) { r32(addr) = r32(addr) | bits; }
inline void clear_bits(uint32_t addr, uint32_t bits) { r32(addr) = r32(addr) & ~bits; }
inline void modify(uint32_t addr, uint32_t mask, uint32_t value) {
    r32(addr) = (r32(addr) & ~mask) | (value & mask);
}
}  // namespace cm3reg
