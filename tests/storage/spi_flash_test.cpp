// The flash driver against every simulated chip family: detection, the
// complemented data path, programming steps, erase and block protection.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "storage/flash_support.h"
#include "cm3/gpio.h"
#include "cm3/spi.h"
#include "support/board.h"
#include "target/drivers/storage/spi_flash.h"

// Found by lookup from the record's own (global) namespace.
bool operator==(const SpiFlashConfig& a, const SpiFlashConfig& b) {
    // The detection table compares whole records through this, so a field left out here would go
    // unchecked in all of its rows.
    return a.protect_mask == b.protect_mask && a.sr_enable == b.sr_enable && a.use_aai == b.use_aai &&
           a.write_cmd == b.write_cmd && a.write_size == b.write_size && a.fast_read == b.fast_read;
}

// GoogleTest finds this by argument-dependent lookup and uses it when an EXPECT_EQ on two records
// fails; without it the message would show raw bytes.
void PrintTo(const SpiFlashConfig& c, std::ostream* os) {
    char text[96];
    std::snprintf(text, sizeof text, "{protect 0x%02X, sr_enable 0x%02X, aai %d, cmd 0x%02X, size %d, fast %d}",
                  c.protect_mask, c.sr_enable, c.use_aai, c.write_cmd, c.write_size, c.fast_read);
    *os << text;
}

namespace {

using qvtest::PoweredBoard;

// Fixture for one simulated chip. Tests call power_on_with first, then compare three views: the
// bytes the driver sent (wire_), the raw cells (store) and what the driver reads back (read).
class Flash : public PoweredBoard {
  protected:
    // The chip is fitted before the power-on, and the tap is attached before SPIFlash_Init, so
    // wire_ begins with the detection traffic. Tests that look for a command clear it first.
    void power_on_with(uint32_t id) {
        qvtest::fit_blank_flash(qvtest::chip_or_custom(id));
        cm3_host_power_on();
        mcu().spi1.observe([this](uint16_t mosi, uint16_t) { wire_.push_back(static_cast<uint8_t>(mosi)); });
        sectors_ = SPIFlash_Init();
    }
    static sim::FlashStore& store() { return sim::flash_store(); }
    // Goes through the driver, so the bytes come back complemented: an erased cell of 0xFF reads
    // as 0.
    static std::vector<uint8_t> read(u32 addr, u32 n) {
        std::vector<uint8_t> out(n);
        SPIFlash_ReadBytes(addr, n, out.data());
        return out;
    }
    // Finds `seq` as one unbroken run anywhere in the recorded bytes. Chip select is not recorded,
    // so a match does not prove that the bytes belong to a single command.
    bool wire_has(const std::vector<uint8_t>& seq) const {
        return std::search(wire_.begin(), wire_.end(), seq.begin(), seq.end()) != wire_.end();
    }
    u32 sectors_ = 0;
    std::vector<uint8_t> wire_;
};

// {protect_mask, sr_enable, use_aai, write_cmd, write_size, fast_read}
constexpr SpiFlashConfig kDefaults = {0x3C, 0x50, 1, 0xAD, 2, 0};
// Shared by the Macronix, ISSI, Adesto and PMC rows below: one-byte steps with 0x02, no word
// programming.
constexpr SpiFlashConfig kPage06 = {0x3C, 0x06, 0, 0x02, 1, 1};

// Sectors are 4096 bytes, so 8 MB gives 2048 of them. The 32 MB chip would give 8192, but three
// address bytes reach only 16 MB, hence 4096. Rows with 0 sectors are chips the driver does not
// accept.
TEST_F(Flash, DetectionSetsTheCommandSetOfEveryRow) {
    struct Row {
        const char* name;
        uint32_t id;
        u32 sectors;
        SpiFlashConfig config;
    } rows[] = {
        {"sst25 word steps", 0xBF2541, 512, kDefaults},
        {"sst26 protection register", 0xBF2641, 512, {0x00, 0x06, 0, 0x02, 1, 1}},
        {"sst other type", 0xBF4801, 0, kDefaults},
        {"winbond 8 MB", 0xEF4017, 2048, {0x1C, 0x50, 0, 0x02, 1, 1}},
        {"winbond 16 MB", 0xEF4018, 4096, {0x1C, 0x50, 0, 0x02, 1, 1}},
        {"winbond 32 MB: what 3 address bytes reach", 0xEF4019, 4096, {0x1C, 0x50, 0, 0x02, 1, 1}},
        {"winbond other type", 0xEF3017, 0, kDefaults},
        {"macronix", 0xC22016, 1024, kPage06},
        {"macronix other type", 0xC22516, 0, kDefaults},
        {"issi 0x40", 0x9D4016, 1024, kPage06},
        {"issi 0x60", 0x9D6016, 1024, kPage06},
        {"issi 0x30", 0x9D3016, 1024, kPage06},
        {"issi other type", 0x9D5016, 0, kDefaults},
        {"adesto 512 KB", 0x1F4401, 128, kPage06},
        {"adesto, size field past 16 MB", 0x1F5F01, 4096, kPage06},
        {"adesto other type", 0x1F2401, 0, kDefaults},
        {"pmc", 0x7F9D46, 1024, kPage06},
        {"pmc other capacity", 0x7F9D47, 0, kDefaults},
        {"0x90 answers BF48", 0xBF48, 16, {0x0C, 0x50, 1, 0xAF, 1, 0}},
        {"unknown", 0x123456, 0, kDefaults},
    };
    // Several kDefaults rows come right after a recognised chip, so they also show that no
    // settings carry over from the power-on before.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        power_on_with(r.id);
        EXPECT_EQ(sectors_, r.sectors);
        EXPECT_EQ(Mass_Block_Count, r.sectors);
        EXPECT_EQ(SPIFlash_Config, r.config);
    }
}

TEST_F(Flash, AnUnrecognisedChipIsReadButNeverProgrammedOrErased) {
    power_on_with(0x123456);
    ASSERT_EQ(sectors_, 0u);
    store().set_logical(0x1000, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    wire_.clear();
    // 0xFF is stored as 0x00, which clears every bit of a cell, so a program that slipped through
    // could not go unnoticed.
    const u8 data[] = {0xFF, 0xFF, 0xFF, 0xFF};
    SPIFlash_BlockWriteEnable(1);
    SPIFlash_EraseSector(0x1000);
    SPIFlash_WriteBytes(0x1004, 4, data);
    SPIFlash_WriteByte(0x1008, 0xFF);
    SPIFlash_BlockWriteEnable(0);
    // Checked before the read below, which sends a command of its own and would fill wire_.
    EXPECT_TRUE(wire_.empty()) << "a command went to the chip";
    EXPECT_EQ(board().flash().changes(), 0);
    EXPECT_EQ(read(0x1000, 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST_F(Flash, WordStepsSendAPairAndCompleteTheLastWith0xFF) {
    power_on_with(0xBF2541);
    SPIFlash_BlockWriteEnable(1);
    const u8 data[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    wire_.clear();
    SPIFlash_WriteBytes(0x100, 1, data);
    // Address 0x000100, then 0x11 complemented to 0xEE. The filler goes out as a plain 0xFF, which
    // clears no bits, so the neighbour at 0x101 stays erased.
    EXPECT_TRUE(wire_has({0xAD, 0x00, 0x01, 0x00, 0xEE, 0xFF}));

    wire_.clear();
    // Word steps need an even address: 0x11 goes alone to 0x201, the pair 0x22, 0x33 to 0x202, and
    // 0x44 with a filler to 0x204. That last step repeats only the command, without an address.
    SPIFlash_WriteBytes(0x201, 4, data);  // one byte alone, then two steps
    EXPECT_TRUE(wire_has({0x02, 0x00, 0x02, 0x01, 0xEE}));
    EXPECT_TRUE(wire_has({0xAD, 0x00, 0x02, 0x02, 0xDD, 0xCC}));
    EXPECT_TRUE(wire_has({0xAD, 0xBB, 0xFF}));
    // 0xAA is the complement of data[4], the first byte beyond the four requested.
    EXPECT_FALSE(wire_has({0xAA})) << "a byte past the range went out";
    EXPECT_EQ(read(0x200, 6), (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0x44, 0}));
    EXPECT_EQ(read(0x100, 2), (std::vector<uint8_t>{0x11, 0}));
}

TEST_F(Flash, PageProgramIsSplitAtPageBoundaries) {
    power_on_with(0xEF4017);
    SPIFlash_BlockWriteEnable(1);
    std::vector<u8> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 7 + 1);
    // Addresses 200 to 499 cross the page end at 256, so 56 bytes belong to the first page and 244
    // to the second. Sent as one program, the later bytes would wrap round to address 0.
    SPIFlash_WriteBytes(200, 300, data.data());
    EXPECT_EQ(read(200, 300), std::vector<uint8_t>(data.begin(), data.end()));
    EXPECT_EQ(read(0, 200), std::vector<uint8_t>(200, 0)) << "the first page's start was overwritten";
}

// The chip model on its own, spoken to over the bus as a driver would.
class FlashChipModel : public Flash {
  protected:
    // One command from chip select low to high. It bypasses the driver, so data bytes reach the
    // cells as given, not complemented.
    static void cycle(std::initializer_list<uint8_t> bytes) {
        gpio_clear(GPIOB, GPIO2);
        for (uint8_t b : bytes) spi_xfer(SPI1, b);
        gpio_set(GPIOB, GPIO2);
    }
    // Command 0x05 reads the status register, whose bit 0 is set while a program or erase is
    // running.
    static bool busy() {
        gpio_clear(GPIOB, GPIO2);
        spi_xfer(SPI1, 0x05);
        const bool b = spi_xfer(SPI1, 0) & 1;
        gpio_set(GPIOB, GPIO2);
        return b;
    }
    // The polling transfers themselves move simulated time on, so the result is exact only to
    // about one poll.
    static sim::Time busy_for() {
        const sim::Time start = now();
        while (busy()) {
        }
        return now() - start;
    }
};

TEST_F(FlashChipModel, APageProgramWrapsWithinItsPage) {
    power_on_with(0xEF4017);
    cycle({0x06});
    cycle({0x02, 0x00, 0x01, 0xFE, 0x11, 0x22, 0x33, 0x44});  // from 0x1FE: two bytes, then the page start
    busy_for();
    EXPECT_EQ(store().cell(0x1FE), 0x11);
    EXPECT_EQ(store().cell(0x1FF), 0x22);
    EXPECT_EQ(store().cell(0x100), 0x33);
    EXPECT_EQ(store().cell(0x101), 0x44);
    EXPECT_EQ(store().cell(0x200), 0xFF) << "the next page is untouched";
}

TEST_F(FlashChipModel, A32MegabyteChipIn3ByteModeWrapsAt16Megabytes) {
    power_on_with(0xEF4019);
    ASSERT_EQ(store().size(), 16u << 20);
    store().set_logical(0xFFFFFE, {0x11, 0x22});
    store().set_logical(0, {0x33});
    gpio_clear(GPIOB, GPIO2);
    // Written out instead of using cycle(), because the answers are needed and chip select must
    // stay low between address and data. The read covers 0xFFFFFE, 0xFFFFFF and then 0;
    // set_logical stored complements, so each answer is inverted.
    for (uint8_t b : {0x03, 0xFF, 0xFF, 0xFE}) spi_xfer(SPI1, b);
    std::vector<uint8_t> got;
    for (int i = 0; i < 3; ++i) got.push_back(static_cast<uint8_t>(~spi_xfer(SPI1, 0)));
    gpio_set(GPIOB, GPIO2);
    EXPECT_EQ(got, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

TEST_F(FlashChipModel, ProgramsAndErasesNeedWriteEnableAndKeepTheChipBusy) {
    power_on_with(0xEF4017);
    cycle({0x02, 0x00, 0x00, 0x00, 0x00});
    EXPECT_FALSE(busy());
    EXPECT_EQ(store().cell(0), 0xFF) << "no write enable, no program";
    cycle({0x06});
    cycle({0x20, 0x00, 0x10, 0x00});
    EXPECT_GE(busy_for(), sim::ms(40)) << "a sector erase takes tens of milliseconds";
    // Write enable lasts for one operation, so the erase has used up the previous one.
    cycle({0x06});
    cycle({0x02, 0x00, 0x00, 0x00, 0x0F});
    const sim::Time t = busy_for();
    EXPECT_GT(t, sim::us(100));
    EXPECT_LT(t, sim::ms(5));
    EXPECT_EQ(store().cell(0), 0x0F);
}

// One contract, every family.
class FlashContract : public Flash, public ::testing::WithParamInterface<uint32_t> {
  protected:
    // Writing is enabled here for every test; the protection test turns it off and on again
    // itself.
    void SetUp() override {
        Flash::SetUp();
        power_on_with(GetParam());
        SPIFlash_BlockWriteEnable(1);
    }
};

TEST_P(FlashContract, ErasedReadsZeroAndBytesAreStoredComplemented) {
    EXPECT_EQ(read(0, 16), std::vector<uint8_t>(16, 0));
    SPIFlash_WriteByte(0x1234, 0x41);
    EXPECT_EQ(read(0x1234, 1)[0], 0x41);
    EXPECT_EQ(store().cell(0x1234), 0xBE);
    // Any address within a sector selects it: 0x1FFF erases 0x1000 to 0x1FFF, including the byte
    // at 0x1234.
    SPIFlash_EraseSector(0x1FFF);
    EXPECT_EQ(read(0x1000, 4096), std::vector<uint8_t>(4096, 0));
}

TEST_P(FlashContract, RangesAtOddAndEvenAddressesStoreExactlyTheirBytes) {
    const u8 data[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, 0x28};
    for (u32 start : {0x400u, 0x501u}) {
        for (u32 len = 1; len <= 5; ++len) {
            SCOPED_TRACE(testing::Message() << "start " << start << " length " << len);
            // Each length gets its own 16-byte slot, so the untouched byte checked on either side
            // is never one that another length wrote.
            const u32 at = start + len * 16;
            SPIFlash_WriteBytes(at, len, data);
            std::vector<uint8_t> expect(len + 2, 0);
            std::memcpy(expect.data() + 1, data, len);
            EXPECT_EQ(read(at - 1, len + 2), expect);
        }
    }
}

TEST_P(FlashContract, ProgrammingOnlyAddsOneBitsUntilErased) {
    const u8 low = 0x0F, high = 0xF0, zero = 0;
    // 0x0F leaves the cell at 0xF0, then 0xF0 clears the other half to 0x00, which reads as 0xFF.
    // Writing zero sends 0xFF and changes nothing.
    SPIFlash_WriteBytes(0x800, 1, &low);
    SPIFlash_WriteBytes(0x800, 1, &high);
    SPIFlash_WriteBytes(0x800, 1, &zero);
    EXPECT_EQ(read(0x800, 1)[0], 0xFF);
    SPIFlash_EraseSector(0x800);
    EXPECT_EQ(read(0x800, 1)[0], 0);
}

TEST_P(FlashContract, NewlineStoppingReadIncludesTheNewline) {
    const u8 text[] = "ab\ncd";
    SPIFlash_WriteBytes(0x40, 5, text);
    u8 buf[10] = {};
    EXPECT_EQ(SPIFlash_ReadBytesStopCR(0x40, 10, buf), 3);
    EXPECT_EQ(std::memcmp(buf, "ab\n", 3), 0);
    EXPECT_EQ(buf[3], 0);
    // From 0x43 the read sees "cd" and then erased bytes, which read as 0 and never as a newline.
    EXPECT_EQ(SPIFlash_ReadBytesStopCR(0x43, 10, buf), 10) << "no newline: the whole length";
}

TEST_P(FlashContract, ProtectionStopsProgramsAndErasesUntilLifted) {
    const u8 data[] = {1, 2, 3, 4};
    SPIFlash_WriteBytes(0x3000, 4, data);
    SPIFlash_BlockWriteEnable(0);
    EXPECT_TRUE(board().flash().write_protected());
    // All ones would clear every bit of the cells, so a program that got past the protection would
    // show in the read below.
    const u8 more[] = {0xFF, 0xFF, 0xFF, 0xFF};
    SPIFlash_WriteBytes(0x3000, 4, more);
    SPIFlash_WriteByte(0x3004, 0x55);
    SPIFlash_EraseSector(0x3000);
    EXPECT_EQ(read(0x3000, 5), (std::vector<uint8_t>{1, 2, 3, 4, 0}));
    SPIFlash_BlockWriteEnable(1);
    SPIFlash_EraseSector(0x3000);
    EXPECT_EQ(read(0x3000, 4), std::vector<uint8_t>(4, 0));
}

// Every length 0..24 at four offsets round a program page's end, each in a
// window of its own between canary bytes that no write may touch.
TEST_P(FlashContract, EveryLengthAndOffsetStoresExactlyItsBytesBetweenCanaries) {
    // 100 windows of 0x200 bytes take 51200 bytes, which fits the smallest chip in the list, 16
    // sectors or 65536 bytes.
    constexpr u32 kGuard = 8, kWindow = 0x200;
    constexpr uint8_t kCanary = 0x5A;  // a program of any sent byte with bit 0 or 7 set changes it
    u32 window = 0;
    for (u32 offset = 0; offset < 4; ++offset) {
        for (u32 len = 0; len <= 24; ++len, window += kWindow) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " length " << len);
            const u32 at = window + 0x100 - kGuard + offset;  // crosses the page end from 9 - offset bytes on
            // Canaries are put straight into the store, so the driver under test has no part in
            // them. At length 0 the two adjoin and both must survive.
            store().set_logical(at - kGuard, std::vector<uint8_t>(kGuard, kCanary));
            store().set_logical(at + len, std::vector<uint8_t>(kGuard, kCanary));
            std::vector<uint8_t> data(len);
            // Setting bits 0 and 7, both clear in the canary, makes sure a stray byte alters it.
            for (u32 i = 0; i < len; ++i) data[i] = static_cast<uint8_t>((i * 37 + len * 5 + offset) | 0x81);
            SPIFlash_WriteBytes(at, len, data.data());
            std::vector<uint8_t> expect(len + 2 * kGuard, kCanary);
            for (u32 i = 0; i < len; ++i) expect[kGuard + i] = data[i];
            // The store is checked first, then the driver's read, so a write error cannot be
            // hidden by a matching read error.
            EXPECT_EQ(store().logical(at - kGuard, len + 2 * kGuard), expect);
            EXPECT_EQ(read(at, len), data);
        }
    }
}

// One id per row of the detection table that gives a working chip.
INSTANTIATE_TEST_SUITE_P(Chips, FlashContract,
                         ::testing::Values(0xBF2541u, 0xBF2641u, 0xEF4017u, 0xC22016u, 0x9D4016u, 0x9D6016u,
                                           0x9D3016u, 0x1F4401u, 0x7F9D46u, 0xBF48u),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique; 0xBF48 becomes id00BF48.
                             char name[16];
                             std::snprintf(name, sizeof name, "id%06X", info.param);
                             return std::string(name);
                         });

}  // namespace
