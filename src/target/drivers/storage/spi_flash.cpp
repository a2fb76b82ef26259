#include "target/drivers/storage/spi_flash.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"

namespace {
constexpr SpiFlashConfig kDefaultConfig = {0x3C, 0x50, 1, 0xAD, 2, 0};
}  // namespace

SpiFlashConfig SPIFlash_Config = kDefaultConfig;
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

void read_id(u8 id[3]) {
    CS_LO();
    xfer(CMD_JEDEC_ID);
    for (int i = 0; i < 3; ++i) id[i] = xfer(0);
    CS_HI();
}

// Page programming with fast reads, and a status-enable command and protect mask.
constexpr SpiFlashConfig page_config(u8 sr_enable, u8 protect_mask) {
    return {protect_mask, sr_enable, 0, CMD_PROGRAM, 1, 1};
}

// One chip family: it matches when (memory type AND type_mask) equals type
// and (capacity AND cap_mask) equals cap. Its sector count is 2 to the power
// ((size byte AND size_mask) + size_add), the size byte being the memory type
// or the capacity.
struct ChipRow {
    u8 mfr, type_mask, type, cap_mask, cap;
    bool size_from_type;
    u8 size_mask, size_add;
    SpiFlashConfig config;
};

const ChipRow kChips[] = {
    {0xBF, 0xFF, 0x25, 0, 0, false, 0x07, 8, kDefaultConfig},
    {0xBF, 0xFF, 0x26, 0, 0, false, 0x07, 8, page_config(CMD_WREN, 0)},
    {0xEF, 0xFF, 0x40, 0, 0, false, 0x0F, 4, page_config(0x50, 0x1C)},
    {0xC2, 0xFF, 0x20, 0, 0, false, 0x0F, 4, page_config(CMD_WREN, 0x3C)},
    {0x9D, 0xFF, 0x40, 0, 0, false, 0x0F, 4, page_config(CMD_WREN, 0x3C)},
    {0x9D, 0xFF, 0x60, 0, 0, false, 0x0F, 4, page_config(CMD_WREN, 0x3C)},
    {0x9D, 0xFF, 0x30, 0, 0, false, 0x0F, 4, page_config(CMD_WREN, 0x3C)},
    {0x1F, 0xE0, 0x40, 0, 0, true, 0x1F, 3, page_config(CMD_WREN, 0x3C)},
    {0x7F, 0xFF, 0x9D, 0xFF, 0x46, false, 0, 10, page_config(CMD_WREN, 0x3C)},
};
// The old chip that answers only 0x90, with BF 48 BF 48: byte steps with 0xAF.
constexpr SpiFlashConfig kOldChipConfig = {0x0C, 0x50, 1, 0xAF, 1, 0};
constexpr u32 kOldChipId = 0xBF48BF48u;
constexpr u32 kOldChipSectors = 16;
// Three address bytes reach 16 MB; a larger chip shows its first 16 MB again
// above them, so only those sectors are used.
constexpr u8 kMaxSectorsLog2 = 12;

u32 row_sectors(const ChipRow& r, u8 type, u8 cap) {
    u32 log2 = static_cast<u32>(((r.size_from_type ? type : cap) & r.size_mask) + r.size_add);
    if (log2 > kMaxSectorsLog2) log2 = kMaxSectorsLog2;
    return 1u << log2;
}

// The sector count of the chip, 0 when a known manufacturer's chip matches
// none of its rows or an unknown one is not the old chip.
u32 identify(u8 mfr, u8 type, u8 cap) {
    bool known = false;
    for (const ChipRow& r : kChips) {
        if (r.mfr != mfr) continue;
        known = true;
        if ((type & r.type_mask) != r.type || (cap & r.cap_mask) != r.cap) continue;
        SPIFlash_Config = r.config;
        return row_sectors(r, type, cap);
    }
    if (known || SPIFlash_ReadID() != kOldChipId) return 0;
    SPIFlash_Config = kOldChipConfig;
    return kOldChipSectors;
}

bool writable(void) { return Mass_Block_Count != 0; }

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
    if (SPIFlash_Config.write_size == 1) return 1;
    xfer(remaining > 1 ? static_cast<u8>(~buffer[1]) : 0xFF);
    return remaining > 1 ? 2 : 1;
}

void aai_program(u32 address, u32 length, const u8* buffer) {
    if (SPIFlash_Config.write_size == 2 && (address & 1)) {
        SPIFlash_WriteByte(address, buffer[0]);
        if (length == 1) return;
        WriteFlashWriteEnable();
        ++address;
        ++buffer;
        --length;
    }
    SPIFlash_SetAddr(SPIFlash_Config.write_cmd, address);
    u32 done = aai_step(buffer, length);
    while (done < length) {
        CS_HI();
        WaitForWriteComplete();
        CS_LO();
        xfer(SPIFlash_Config.write_cmd);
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
    // From the defaults, so the result depends on this chip alone.
    SPIFlash_Config = kDefaultConfig;
    u8 id[3];
    read_id(id);
    Mass_Block_Count = identify(id[0], id[1], id[2]);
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
    if (SPIFlash_Config.fast_read) {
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
    if (!writable()) return;
    if (SPIFlash_Config.use_aai) command(CMD_DBSY);
    WriteFlashWriteEnable();
    SPIFlash_SetAddr(CMD_PROGRAM, address);
    xfer(static_cast<u8>(~byte));
    CS_HI();
    WaitForWriteComplete();
    WriteFlashWriteDisable();
}

void SPIFlash_WriteBytes(u32 address, u32 length, const u8* buffer) {
    if (!length || !writable()) return;
    if (SPIFlash_Config.use_aai) {
        command(CMD_DBSY);
        WriteFlashWriteEnable();
        aai_program(address, length, buffer);
    } else {
        page_program(address, length, buffer);
    }
    WriteFlashWriteDisable();
}

void SPIFlash_EraseSector(u32 address) {
    if (!writable()) return;
    WriteFlashWriteEnable();
    SPIFlash_SetAddr(CMD_SECTOR_ERASE, address);
    CS_HI();
    WaitForWriteComplete();
    WriteFlashWriteDisable();
}

namespace {
u8 write_protected;
}

int SPIFlash_WriteProtected(void) { return write_protected; }

void SPIFlash_WaitIdle(void) {
    CS_HI();
    WaitForWriteComplete();
    // Ends an auto-increment programming sequence that may still be open.
    WriteFlashWriteDisable();
}

void SPIFlash_BlockWriteEnable(u8 enable) {
    write_protected = enable ? 0 : 1;
    if (!writable()) return;
    command(SPIFlash_Config.sr_enable);
    if (SPIFlash_Config.protect_mask) {
        CS_LO();
        xfer(CMD_WRSR);
        xfer(enable ? 0 : SPIFlash_Config.protect_mask);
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
