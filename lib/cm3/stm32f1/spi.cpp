// STM32F1 SPI master.
#include "cm3/spi.h"

#include "mmio.h"

using namespace cm3reg;

namespace {
// Offsets from the base address each function takes. Configure first, then call spi_enable and
// exchange frames with spi_xfer.
enum : uint32_t { CR1 = 0x00, SR = 0x08, DR = 0x0C };
constexpr uint32_t kSpe = 1u << 6, kMstr = 1u << 2, kSsm = 1u << 9, kSsi = 1u << 8;
constexpr uint32_t kRxne = 1u << 0, kTxe = 1u << 1;
}  // namespace

void spi_init_master(uint32_t spi, uint32_t br, uint32_t cpol, uint32_t cpha, uint32_t dff, uint32_t lsbfirst) {
    // Only the NSS bits survive, so SPE drops and the port stays off until spi_enable. The
    // arguments are already in register position.
    r32(spi + CR1) = (r32(spi + CR1) & (kSsm | kSsi)) | kMstr | br | cpol | cpha | dff | lsbfirst;
}
void spi_enable(uint32_t spi) { set_bits(spi + CR1, kSpe); }
void spi_disable(uint32_t spi) { clear_bits(spi + CR1, kSpe); }
void spi_enable_software_slave_management(uint32_t spi) { set_bits(spi + CR1, kSsm); }
void spi_set_nss_high(uint32_t spi) { set_bits(spi + CR1, kSsi); }
void spi_set_baudrate_prescaler(uint32_t spi, uint32_t br) { modify(spi + CR1, 7u << 3, br); }

uint16_t spi_xfer(uint32_t spi, uint16_t data) {
    while (!(r32(spi + SR) & kTxe)) {
    }
    r32(spi + DR) = data;
    while (!(r32(spi + SR) & kRxne)) {
    }
    // Every frame sent also receives one; reading it clears RXNE for the next call.
    return static_cast<uint16_t>(r32(spi + DR));
}
