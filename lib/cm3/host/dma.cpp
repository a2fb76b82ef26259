/*
 * Carries the DMA calls out on the simulated DMA1, whatever controller address is passed. Mode,
 * size, priority and enable calls are read-modify-writes of a channel's CCR through set_ccr, while
 * memory and peripheral addresses are stored straight into the channel. Channels count from 1, and
 * their flags sit four bits apart in one shared status register.
 */
#include "cm3/dma.h"

#include "access.h"

namespace {
sim::Dma::Channel& chan(uint8_t ch) { return cm3host::access().dma1.channel(ch); }
void set_ccr(uint8_t ch, uint32_t set, uint32_t clear) {
    sim::Dma& d = cm3host::access().dma1;
    d.set_ccr(ch, (d.channel(ch).ccr & ~clear) | set);
}
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kHtie = 1u << 2, kDir = 1u << 4, kCirc = 1u << 5;
constexpr uint32_t kPinc = 1u << 6, kMinc = 1u << 7;
}  // namespace

void dma_channel_reset(uint32_t, uint8_t ch) {
    // Clearing the whole CCR first also drops the enable bit, so the count and addresses change on
    // a stopped channel. The later steps use sim::mcu() directly, so the reset spends a single
    // access, before any of its changes.
    set_ccr(ch, 0, ~0u);
    sim::Dma& d = sim::mcu().dma1;
    d.set_cndtr(ch, 0);
    d.channel(ch).cpar = d.channel(ch).cmar = 0;
    d.clear_flags(0xfu << (4 * (ch - 1)));
}
void dma_set_peripheral_address(uint32_t, uint8_t ch, uint32_t address) { chan(ch).cpar = address; }
void dma_set_memory_address(uint32_t, uint8_t ch, uint32_t address) { chan(ch).cmar = address; }
void dma_set_number_of_data(uint32_t, uint8_t ch, uint16_t number) { cm3host::access().dma1.set_cndtr(ch, number); }
uint16_t dma_get_number_of_data(uint32_t, uint8_t ch) { return static_cast<uint16_t>(chan(ch).cndtr); }
void dma_set_read_from_memory(uint32_t, uint8_t ch) { set_ccr(ch, kDir, 0); }
void dma_set_read_from_peripheral(uint32_t, uint8_t ch) { set_ccr(ch, 0, kDir); }
void dma_enable_memory_increment_mode(uint32_t, uint8_t ch) { set_ccr(ch, kMinc, 0); }
void dma_disable_memory_increment_mode(uint32_t, uint8_t ch) { set_ccr(ch, 0, kMinc); }
void dma_enable_peripheral_increment_mode(uint32_t, uint8_t ch) { set_ccr(ch, kPinc, 0); }
void dma_enable_circular_mode(uint32_t, uint8_t ch) { set_ccr(ch, kCirc, 0); }
// The size must be a value already shifted into bits 8 and 9. Both bits are cleared first, or a
// 32-bit setting could not go back to 8-bit, whose value is 0.
void dma_set_peripheral_size(uint32_t, uint8_t ch, uint32_t size) { set_ccr(ch, size, 3u << 8); }
void dma_set_memory_size(uint32_t, uint8_t ch, uint32_t size) { set_ccr(ch, size, 3u << 10); }
void dma_set_priority(uint32_t, uint8_t ch, uint32_t prio) { set_ccr(ch, prio, 3u << 12); }
void dma_enable_transfer_complete_interrupt(uint32_t, uint8_t ch) { set_ccr(ch, kTcie, 0); }
void dma_disable_transfer_complete_interrupt(uint32_t, uint8_t ch) { set_ccr(ch, 0, kTcie); }
void dma_enable_half_transfer_interrupt(uint32_t, uint8_t ch) { set_ccr(ch, kHtie, 0); }
void dma_enable_channel(uint32_t, uint8_t ch) { set_ccr(ch, kEn, 0); }
void dma_disable_channel(uint32_t, uint8_t ch) { set_ccr(ch, 0, kEn); }
bool dma_get_interrupt_flag(uint32_t, uint8_t ch, uint32_t flags) {
    // Several flags may be combined, and one that is set is enough for true. DMA_TCIF on channel 3
    // is tested as 2 << 8 = 0x200.
    return cm3host::access().dma1.isr() & (flags << (4 * (ch - 1)));
}
void dma_clear_interrupt_flags(uint32_t, uint8_t ch, uint32_t flags) {
    cm3host::access().dma1.clear_flags(flags << (4 * (ch - 1)));
}
