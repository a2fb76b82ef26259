// DMA1 controller, channels 1..7.
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

// The host backend ignores this argument, having one controller.
enum : uint32_t { DMA1 = PERIPH_DMA1 };
// Channels start at 1, and flag shifts are computed as 4 * (channel - 1), so 0 is not a valid
// channel.
enum : uint8_t {
    DMA_CHANNEL1 = 1, DMA_CHANNEL2, DMA_CHANNEL3, DMA_CHANNEL4, DMA_CHANNEL5, DMA_CHANNEL6, DMA_CHANNEL7,
};
// Values already in their CCR position, to be passed unshifted to the size and priority setters.
enum : uint32_t {
    DMA_CCR_PSIZE_8BIT = 0u << 8, DMA_CCR_PSIZE_16BIT = 1u << 8, DMA_CCR_PSIZE_32BIT = 2u << 8,
    DMA_CCR_MSIZE_8BIT = 0u << 10, DMA_CCR_MSIZE_16BIT = 1u << 10, DMA_CCR_MSIZE_32BIT = 2u << 10,
    DMA_CCR_PL_LOW = 0u << 12, DMA_CCR_PL_MEDIUM = 1u << 12, DMA_CCR_PL_HIGH = 2u << 12,
    DMA_CCR_PL_VERY_HIGH = 3u << 12,
};
// Interrupt flags of a channel (ISR/IFCR bits, shifted per channel).
enum : uint32_t { DMA_GIF = 1u << 0, DMA_TCIF = 1u << 1, DMA_HTIF = 1u << 2, DMA_TEIF = 1u << 3 };

// Leaves the channel stopped with its settings, addresses, count and flags cleared, so it needs
// full setup before it is enabled again.
void dma_channel_reset(uint32_t dma, uint8_t channel);
void dma_set_peripheral_address(uint32_t dma, uint8_t channel, uint32_t address);
// A memory address as the controller sees it: 32 bits, so buffers are statics.
void dma_set_memory_address(uint32_t dma, uint8_t channel, uint32_t address);
// Counts transfers, not bytes: 8 bytes moved as 16-bit items are 4. On the part the count can be
// written only while the channel is disabled.
void dma_set_number_of_data(uint32_t dma, uint8_t channel, uint16_t number);
// Transfers still to go. In a circular buffer of 64 items, 10 left means the next one lands at
// index 54.
uint16_t dma_get_number_of_data(uint32_t dma, uint8_t channel);
void dma_set_read_from_memory(uint32_t dma, uint8_t channel);
void dma_set_read_from_peripheral(uint32_t dma, uint8_t channel);
void dma_enable_memory_increment_mode(uint32_t dma, uint8_t channel);
void dma_disable_memory_increment_mode(uint32_t dma, uint8_t channel);
void dma_enable_peripheral_increment_mode(uint32_t dma, uint8_t channel);
// On the part the count reloads when it reaches 0, so transfers go on until the channel is
// disabled.
void dma_enable_circular_mode(uint32_t dma, uint8_t channel);
void dma_set_peripheral_size(uint32_t dma, uint8_t channel, uint32_t size);
void dma_set_memory_size(uint32_t dma, uint8_t channel, uint32_t size);
void dma_set_priority(uint32_t dma, uint8_t channel, uint32_t prio);
void dma_enable_transfer_complete_interrupt(uint32_t dma, uint8_t channel);
void dma_disable_transfer_complete_interrupt(uint32_t dma, uint8_t channel);
void dma_enable_half_transfer_interrupt(uint32_t dma, uint8_t channel);
void dma_enable_channel(uint32_t dma, uint8_t channel);
void dma_disable_channel(uint32_t dma, uint8_t channel);
bool dma_get_interrupt_flag(uint32_t dma, uint8_t channel, uint32_t flags);
// Takes unshifted DMA_ flags. On the part, clearing DMA_GIF clears the channel's other flags as
// well.
void dma_clear_interrupt_flags(uint32_t dma, uint8_t channel, uint32_t flags);

// Pointer to the 32-bit address a DMA register takes.
inline uint32_t dma_address(const volatile void* p) {
    // Keeps the low 32 bits, so on a 64-bit host the result is the full address only for an object
    // in the lowest 4 GB.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
