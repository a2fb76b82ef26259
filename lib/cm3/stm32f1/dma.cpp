// STM32F1 DMA1: each channel has CCR, CNDTR, CPAR, CMAR at 0x08 + 20 * (n - 1).
#include "cm3/dma.h"

#include "mmio.h"

using namespace cm3reg;

namespace {
// Configures and runs single DMA channels, numbered from 1. Addresses, count, sizes and direction
// are set while the channel is disabled, and dma_enable_channel comes last. Each channel has its
// own registers, but the status and clear registers are shared, with four bits per channel.
constexpr uint32_t ISR = 0x00, IFCR = 0x04;
// The other three register addresses build on this one. Channel 4 gives 0x08 + 60 = 0x44.
uint32_t ccr(uint32_t dma, uint8_t ch) { return dma + 0x08 + 20u * (ch - 1); }
uint32_t cndtr(uint32_t dma, uint8_t ch) { return ccr(dma, ch) + 0x4; }
uint32_t cpar(uint32_t dma, uint8_t ch) { return ccr(dma, ch) + 0x8; }
uint32_t cmar(uint32_t dma, uint8_t ch) { return ccr(dma, ch) + 0xC; }
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kHtie = 1u << 2, kDir = 1u << 4, kCirc = 1u << 5;
constexpr uint32_t kPinc = 1u << 6, kMinc = 1u << 7;
}  // namespace

void dma_channel_reset(uint32_t dma, uint8_t ch) {
    // CCR goes first because this stops the channel, and the count and address registers must not
    // be written while it is enabled.
    r32(ccr(dma, ch)) = 0;
    r32(cndtr(dma, ch)) = 0;
    r32(cpar(dma, ch)) = 0;
    r32(cmar(dma, ch)) = 0;
    // Ones clear flags and zeros leave them alone, so channel 3 writes 0xf << 8 and the other
    // channels keep theirs.
    r32(dma + IFCR) = 0xfu << (4 * (ch - 1));
}
void dma_set_peripheral_address(uint32_t dma, uint8_t ch, uint32_t address) { r32(cpar(dma, ch)) = address; }
void dma_set_memory_address(uint32_t dma, uint8_t ch, uint32_t address) { r32(cmar(dma, ch)) = address; }
void dma_set_number_of_data(uint32_t dma, uint8_t ch, uint16_t number) { r32(cndtr(dma, ch)) = number; }
// This counts down the transfers still to do, in items and not bytes. In a circular buffer of 64
// items, a result of 20 means the next item goes to index 44.
uint16_t dma_get_number_of_data(uint32_t dma, uint8_t ch) { return static_cast<uint16_t>(r32(cndtr(dma, ch))); }
void dma_set_read_from_memory(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kDir); }
void dma_set_read_from_peripheral(uint32_t dma, uint8_t ch) { clear_bits(ccr(dma, ch), kDir); }
void dma_enable_memory_increment_mode(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kMinc); }
void dma_disable_memory_increment_mode(uint32_t dma, uint8_t ch) { clear_bits(ccr(dma, ch), kMinc); }
void dma_enable_peripheral_increment_mode(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kPinc); }
void dma_enable_circular_mode(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kCirc); }
// The size must already be shifted to bits 9..8; the memory size below uses bits 11..10 and the
// priority bits 13..12.
void dma_set_peripheral_size(uint32_t dma, uint8_t ch, uint32_t size) { modify(ccr(dma, ch), 3u << 8, size); }
void dma_set_memory_size(uint32_t dma, uint8_t ch, uint32_t size) { modify(ccr(dma, ch), 3u << 10, size); }
void dma_set_priority(uint32_t dma, uint8_t ch, uint32_t prio) { modify(ccr(dma, ch), 3u << 12, prio); }
void dma_enable_transfer_complete_interrupt(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kTcie); }
void dma_disable_transfer_complete_interrupt(uint32_t dma, uint8_t ch) { clear_bits(ccr(dma, ch), kTcie); }
void dma_enable_half_transfer_interrupt(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kHtie); }
void dma_enable_channel(uint32_t dma, uint8_t ch) { set_bits(ccr(dma, ch), kEn); }
// Only EN is cleared, so the set-up stays. Outside circular mode the count is not reloaded, so a
// new transfer needs dma_set_number_of_data before the channel is enabled again.
void dma_disable_channel(uint32_t dma, uint8_t ch) { clear_bits(ccr(dma, ch), kEn); }
bool dma_get_interrupt_flag(uint32_t dma, uint8_t ch, uint32_t flags) {
    // Flags are given as for channel 1 and moved up here: bit 1 for channel 2 tests ISR bit 5.
    return r32(dma + ISR) & (flags << (4 * (ch - 1)));
}
void dma_clear_interrupt_flags(uint32_t dma, uint8_t ch, uint32_t flags) { r32(dma + IFCR) = flags << (4 * (ch - 1)); }
