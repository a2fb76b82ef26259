#include "target/drivers/storage/spi_flash.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"

u8 SPIFLASH_PROTECT_MASK = 0x3C;
u8 SPIFLASH_SR_ENABLE = 0x50;
u8 SPIFLASH_USE_AAI = 1;
u8 SPIFLASH_WRITE_CMD = 0xAD;
u8 SPIFLASH_WRITE_SIZE = 2;
u8 SPIFLASH_FAST_READ = 0;
u32 Mass_Block_Count;

namespace {

enum : u8 {
    CMD_WRSR = 0x01, CMD_PROGRAM = 0x02, CMD_READ = 0x03, CMD_WRDI = 0x04, CMD_RDSR = 0x05,
    CMD_WREN = 0x06, CMD_FAST_READ = 0x0B, CMD_SECTOR_ERASE = 0x20, CMD_WBPR = 0x42,
    CMD_DBSY = 0x80, CMD_REMS = 0x90, CMD_ULBPR = 0x98, CMD_JEDEC_ID = 0x9F,
};
constexpr u32 kPageSize = 256;
constexpr int kStatusPolls = 100;

void CS_LO(void) { gpio_clear(GPIOB, GPIO2); }
void CS_HI(void) { gpio_set(GPIOB, GPIO2); }
u8 xfer(u8 b) { return static_cast<u8>(spi_xfer(SPI1, b)); }

void command(u8 cmd) {
    CS_LO();
    xfer(cmd);
    CS_HI();
}

void SPIFlash_SetAddr(u8 cmd, u32 address) {
    CS_LO();
    xfer(cmd);
    xfer(static_cast<u8>(address >> 16));
    xfer(static_cast<u8>(address >> 8));
    xfer(static_cast<u8>(address));
}

void WriteFlashWriteEnable(void) { command(CMD_WREN); }
void WriteFlashWriteDisable(void) { command(CMD_WRDI); }

void WaitForWriteComplete(void) {
    for (;;) {
        CS_LO();
        xfer(CMD_RDSR);
        int polls = 0;
        while (polls < kStatusPolls && (xfer(0) & 1)) ++polls;
        CS_HI();
        if (polls < kStatusPolls) return;
    }
}

void page_setup(void) {
    SPIFLASH_WRITE_SIZE = 1;
    SPIFLASH_WRITE_CMD = CMD_PROGRAM;
    SPIFLASH_FAST_READ = 1;
    SPIFLASH_USE_AAI = 0;
}

void read_id(u8 id[3]) {
    CS_LO();
    xfer(CMD_JEDEC_ID);
    for (int i = 0; i < 3; ++i) id[i] = xfer(0);
    CS_HI();
}

// The sector count of a chip that answered 0x9F, 0 when its row's condition fails.
u32 detect_jedec(u8 mfr, u8 type, u8 cap) {
    switch (mfr) {
    case 0xBF:
        if (type == 0x25) return 1u << ((cap & 7) + 8);
        if (type != 0x26) return 0;
        SPIFLASH_SR_ENABLE = CMD_WREN;
        SPIFLASH_PROTECT_MASK = 0;
        page_setup();
        return 1u << ((cap & 7) + 8);
    case 0xEF:
        if (type != 0x40) return 0;
        SPIFLASH_PROTECT_MASK = 0x1C;
        page_setup();
        return 1u << ((cap & 0x0F) + 4);
    case 0xC2:
    case 0x9D:
    case 0x1F:
    case 0x7F: {
        u32 sectors;
        if (mfr == 0xC2 && type == 0x20) sectors = 1u << ((cap & 0x0F) + 4);
        else if (mfr == 0x9D && (type == 0x40 || type == 0x60 || type == 0x30)) sectors = 1u << ((cap & 0x0F) + 4);
        else if (mfr == 0x1F && (type & 0xE0) == 0x40) sectors = 1u << ((type & 0x1F) + 3);
        else if (mfr == 0x7F && type == 0x9D && cap == 0x46) sectors = 1024;
        else return 0;
        SPIFLASH_SR_ENABLE = CMD_WREN;
        SPIFLASH_PROTECT_MASK = 0x3C;
        page_setup();
        return sectors;
    }
    default:
        if (SPIFlash_ReadID() != 0xBF48BF48u) return 0;
        SPIFLASH_PROTECT_MASK = 0x0C;
        SPIFLASH_WRITE_SIZE = 1;
        SPIFLASH_WRITE_CMD = 0xAF;
        return 16;
    }
}

void send_complemented(const u8* buffer, u32 n) {
    for (u32 i = 0; i < n; ++i) xfer(static_cast<u8>(~buffer[i]));
}

// A request that crosses a program page is split there: the chip would wrap
// the address within the page and overwrite its start.
void page_program(u32 address, u32 length, const u8* buffer) {
    while (length) {
        u32 n = kPageSize - (address & (kPageSize - 1));
        if (n > length) n = length;
        WriteFlashWriteEnable();
        SPIFlash_SetAddr(CMD_PROGRAM, address);
        send_complemented(buffer, n);
        CS_HI();
        WaitForWriteComplete();
        address += n;
        buffer += n;
        length -= n;
    }
}

// One auto-address-increment step: one or two bytes, a missing second byte
// sent as 0xFF, which leaves the chip byte unchanged.
u32 aai_step(const u8* buffer, u32 remaining) {
    xfer(static_cast<u8>(~buffer[0]));
    if (SPIFLASH_WRITE_SIZE == 1) return 1;
    xfer(remaining > 1 ? static_cast<u8>(~buffer[1]) : 0xFF);
    return remaining > 1 ? 2 : 1;
}

void aai_program(u32 address, u32 length, const u8* buffer) {
    if (SPIFLASH_WRITE_SIZE == 2 && (address & 1)) {
        SPIFlash_WriteByte(address, buffer[0]);
        if (length == 1) return;
        WriteFlashWriteEnable();
        ++address;
        ++buffer;
        --length;
    }
    SPIFlash_SetAddr(SPIFLASH_WRITE_CMD, address);
    u32 done = aai_step(buffer, length);
    while (done < length) {
        CS_HI();
        WaitForWriteComplete();
        CS_LO();
        xfer(SPIFLASH_WRITE_CMD);
        done += aai_step(buffer + done, length - done);
    }
    CS_HI();
    WaitForWriteComplete();
}

}  // namespace

u32 SPIFlash_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_GPIOB);
    rcc_periph_clock_enable(RCC_SPI1);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO5 | GPIO7);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO6);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO2);
    CS_HI();
    spi_init_master(SPI1, SPI_CR1_BAUDRATE_FPCLK_DIV_4, SPI_CR1_CPOL_CLK_TO_0_WHEN_IDLE,
                    SPI_CR1_CPHA_CLK_TRANSITION_1, SPI_CR1_DFF_8BIT, SPI_CR1_MSBFIRST);
    spi_enable_software_slave_management(SPI1);
    spi_set_nss_high(SPI1);
    spi_enable(SPI1);
    return detect_memory_type();
}

u32 detect_memory_type(void) {
    // Start from the defaults, so the result depends on this chip alone.
    SPIFLASH_PROTECT_MASK = 0x3C;
    SPIFLASH_SR_ENABLE = 0x50;
    SPIFLASH_USE_AAI = 1;
    SPIFLASH_WRITE_CMD = 0xAD;
    SPIFLASH_WRITE_SIZE = 2;
    SPIFLASH_FAST_READ = 0;
    u8 id[3];
    read_id(id);
    Mass_Block_Count = detect_jedec(id[0], id[1], id[2]);
    return Mass_Block_Count;
}

u32 SPIFlash_ReadID(void) {
    SPIFlash_SetAddr(CMD_REMS, 0);
    u32 id = 0;
    for (int i = 0; i < 4; ++i) id = (id << 8) | xfer(0);
    CS_HI();
    return id;
}

namespace {
void start_read(u32 address) {
    if (SPIFLASH_FAST_READ) {
        SPIFlash_SetAddr(CMD_FAST_READ, address);
        xfer(0);
    } else {
        SPIFlash_SetAddr(CMD_READ, address);
    }
}
}  // namespace

void SPIFlash_ReadBytes(u32 address, u32 length, u8* buffer) {
    start_read(address);
    for (u32 i = 0; i < length; ++i) buffer[i] = static_cast<u8>(~xfer(0));
    CS_HI();
}

int SPIFlash_ReadBytesStopCR(u32 address, u32 length, u8* buffer) {
    start_read(address);
    u32 i = 0;
    while (i < length) {
        buffer[i] = static_cast<u8>(~xfer(0));
        if (buffer[i++] == '\n') break;
    }
    CS_HI();
    return static_cast<int>(i);
}

void SPIFlash_WriteByte(u32 address, u8 byte) {
    if (SPIFLASH_USE_AAI) command(CMD_DBSY);
    WriteFlashWriteEnable();
    SPIFlash_SetAddr(CMD_PROGRAM, address);
    xfer(static_cast<u8>(~byte));
    CS_HI();
    WaitForWriteComplete();
    WriteFlashWriteDisable();
}

void SPIFlash_WriteBytes(u32 address, u32 length, const u8* buffer) {
    if (!length) return;
    if (SPIFLASH_USE_AAI) {
        command(CMD_DBSY);
        WriteFlashWriteEnable();
        aai_program(address, length, buffer);
    } else {
        page_program(address, length, buffer);
    }
    WriteFlashWriteDisable();
}

void SPIFlash_EraseSector(u32 address) {
    WriteFlashWriteEnable();
    SPIFlash_SetAddr(CMD_SECTOR_ERASE, address);
    CS_HI();
    WaitForWriteComplete();
    WriteFlashWriteDisable();
}

void SPIFlash_WaitIdle(void) {
    CS_HI();
    WaitForWriteComplete();
    // Ends an auto-increment programming sequence that may still be open.
    WriteFlashWriteDisable();
}

void SPIFlash_BlockWriteEnable(u8 enable) {
    command(SPIFLASH_SR_ENABLE);
    if (SPIFLASH_PROTECT_MASK) {
        CS_LO();
        xfer(CMD_WRSR);
        xfer(enable ? 0 : SPIFLASH_PROTECT_MASK);
        CS_HI();
    } else if (enable) {
        command(CMD_ULBPR);
    } else {
        CS_LO();
        xfer(CMD_WBPR);
        xfer(0x55);
        xfer(0x55);
        for (int i = 0; i < 8; ++i) xfer(0xFF);
        CS_HI();
        WaitForWriteComplete();
    }
    WriteFlashWriteDisable();
}
