/*
 * Runs SPI calls on the simulated bus found by its address. Setup calls edit CR1, and the bus must
 * be enabled before spi_xfer exchanges a frame.
 */
#include "cm3/spi.h"

#include "access.h"

namespace {
sim::Spi& bus(uint32_t spi) { return cm3host::access().spi(spi); }
constexpr uint32_t kSpe = 1u << 6, kMstr = 1u << 2, kSsm = 1u << 9, kSsi = 1u << 8;
}  // namespace

void spi_init_master(uint32_t spi, uint32_t br, uint32_t cpol, uint32_t cpha, uint32_t dff, uint32_t lsbfirst) {
    sim::Spi& s = bus(spi);
    // Keeps the two slave-select bits, so they may be set before or after this call. The enable
    // bit is dropped, so spi_enable has to follow.
    s.set_cr1((s.cr1() & (kSsm | kSsi)) | kMstr | br | cpol | cpha | dff | lsbfirst);
}
void spi_enable(uint32_t spi) { sim::Spi& s = bus(spi); s.set_cr1(s.cr1() | kSpe); }
void spi_disable(uint32_t spi) { sim::Spi& s = bus(spi); s.set_cr1(s.cr1() & ~kSpe); }
void spi_enable_software_slave_management(uint32_t spi) { sim::Spi& s = bus(spi); s.set_cr1(s.cr1() | kSsm); }
void spi_set_nss_high(uint32_t spi) { sim::Spi& s = bus(spi); s.set_cr1(s.cr1() | kSsi); }
void spi_set_baudrate_prescaler(uint32_t spi, uint32_t br) {
    sim::Spi& s = bus(spi);
    s.set_cr1((s.cr1() & ~(7u << 3)) | br);
}
uint16_t spi_xfer(uint32_t spi, uint16_t data) {
    sim::Spi& s = bus(spi);
    // Ends the run with a message, so a missing spi_enable shows at the first transfer.
    if (!s.enabled()) sim::halt(1, "firmware fault: SPI transfer on a disabled bus");
    return s.xfer(data);
}
