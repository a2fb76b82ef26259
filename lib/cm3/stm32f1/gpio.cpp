// STM32F1 GPIO: CRL/CRH hold four bits (MODE, CNF) per pin.
#include "cm3/gpio.h"

#include "mmio.h"

using namespace cm3reg;

// Configures pins and reads or drives them through the port's registers, with a 16-bit mask
// choosing the pins of a call. Set, clear and toggle use write-only set/reset registers, so pins
// outside the mask keep their level.
void gpio_set_mode(uint32_t port, uint8_t mode, uint8_t cnf, uint16_t pins) {
    uint32_t crl = r32(port + 0x00), crh = r32(port + 0x04);
    const uint32_t nibble = (static_cast<uint32_t>(cnf) << 2) | mode;
    for (int p = 0; p < 16; ++p) {
        if (!(pins & (1u << p))) continue;
        // Pin 13 uses CRH at shift (13 & 7) * 4 = 20.
        uint32_t& cr = p < 8 ? crl : crh;
        const int shift = (p & 7) * 4;
        cr = (cr & ~(0xfu << shift)) | (nibble << shift);
    }
    r32(port + 0x00) = crl;
    r32(port + 0x04) = crh;
}

void gpio_set(uint32_t port, uint16_t pins) { r32(port + 0x10) = pins; }
void gpio_clear(uint32_t port, uint16_t pins) { r32(port + 0x14) = pins; }

void gpio_toggle(uint32_t port, uint16_t pins) {
    const uint32_t odr = r32(port + 0x0C);
    // The upper half resets pins and the lower half sets them: with pins 0x3 and output 0x1 this
    // writes 0x00010002.
    r32(port + 0x10) = ((odr & pins) << 16) | (~odr & pins);
}

uint16_t gpio_get(uint32_t port, uint16_t pins) { return r32(port + 0x08) & pins; }
uint16_t gpio_port_read(uint32_t port) { return static_cast<uint16_t>(r32(port + 0x08)); }
void gpio_port_write(uint32_t port, uint16_t data) { r32(port + 0x0C) = data; }

void gpio_primary_remap(uint32_t swjcfg, uint32_t maps) {
    // SWJ_CFG is write-only: write it together with the remap bits.
    const uint32_t mapr = PERIPH_AFIO + 0x04;
    // Remaps from earlier calls are kept, so maps can only add bits.
    r32(mapr) = (r32(mapr) & ~(7u << 24) & 0x00ffffffu) | swjcfg | maps;
}
