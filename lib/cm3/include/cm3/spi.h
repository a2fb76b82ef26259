// SPI master (SPI1 on APB2, SPI2 on APB1).
#pragma once
#include "cm3/common.h"
#include "cm3/memorymap.h"

// Interface to the two SPI controllers in the master role; the base address passed first picks the
// one a call acts on. The CR1 constants already sit at their bit positions.
enum : uint32_t { SPI1 = PERIPH_SPI1, SPI2 = PERIPH_SPI2 };
// CR1 fields.
enum : uint32_t {
    // The divider is 2 to the power of field + 1. With APB2 at 72 MHz and APB1 at 36 MHz, DIV_16
    // gives 4.5 MHz on SPI1 but 2.25 MHz on SPI2.
    SPI_CR1_BAUDRATE_FPCLK_DIV_2 = 0u << 3, SPI_CR1_BAUDRATE_FPCLK_DIV_4 = 1u << 3,
    SPI_CR1_BAUDRATE_FPCLK_DIV_8 = 2u << 3, SPI_CR1_BAUDRATE_FPCLK_DIV_16 = 3u << 3,
    SPI_CR1_BAUDRATE_FPCLK_DIV_32 = 4u << 3, SPI_CR1_BAUDRATE_FPCLK_DIV_64 = 5u << 3,
    SPI_CR1_BAUDRATE_FPCLK_DIV_128 = 6u << 3, SPI_CR1_BAUDRATE_FPCLK_DIV_256 = 7u << 3,
    // CPOL and CPHA together make the SPI mode: both 0 is mode 0, both 1 is mode 3.
    SPI_CR1_CPOL_CLK_TO_0_WHEN_IDLE = 0, SPI_CR1_CPOL_CLK_TO_1_WHEN_IDLE = 1u << 1,
    SPI_CR1_CPHA_CLK_TRANSITION_1 = 0, SPI_CR1_CPHA_CLK_TRANSITION_2 = 1u << 0,
    SPI_CR1_DFF_8BIT = 0, SPI_CR1_DFF_16BIT = 1u << 11,
    SPI_CR1_MSBFIRST = 0, SPI_CR1_LSBFIRST = 1u << 7,
};

void spi_init_master(uint32_t spi, uint32_t br, uint32_t cpol, uint32_t cpha, uint32_t dff, uint32_t lsbfirst);
void spi_enable(uint32_t spi);
void spi_disable(uint32_t spi);
void spi_enable_software_slave_management(uint32_t spi);
void spi_set_nss_high(uint32_t spi);
void spi_set_baudrate_prescaler(uint32_t spi, uint32_t br);
// Sends one frame and returns the frame received at the same time.
uint16_t spi_xfer(uint32_t spi, uint16_t data);
