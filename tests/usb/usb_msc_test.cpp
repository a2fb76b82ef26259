// The mass-storage device through the simulated computer: enumeration, the
// SCSI commands, block reads and writes on the flash, the transport's error
// recovery and write protection, all against the real firmware code.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "support/board.h"
#include "support/usb_disk.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/drivers/usb/usb.h"
#include "version.h"

namespace {

using sim::Bytes;
using sim::MassStorageHost;
using sim::ScsiResult;

// Plays the computer's side of a USB disk session against the firmware and checks each outcome
// through SCSI replies, through the flash store behind them, or both. The fixture fits a chip,
// powers the board, enables the disk and plugs it in, so a test starts with an enumerated,
// writable disk. Whole commands go through scsi(); raw_out() and status_in() send and fetch single
// transfers where a test needs a broken or unfinished exchange. A failure's reason waits in the
// device until the next command, so it has to be asked for at once. The disk is 2048 blocks of
// 4096 bytes, 8 MiB.
constexpr uint32_t kBlock = 4096, kBlocks = 2048;

class UsbDisk : public qvtest::PoweredBoard {
  protected:
    // The order matters: the volume must exist before fit_chip() puts it on the chip, and the chip
    // must be in place before the board powers up and SPIFlash_Init() runs. The disk is enabled
    // before the plug goes in, because plug_in() already enumerates it.
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.copy_default());
        fit_chip();
        PoweredBoard::SetUp();
        computer_.emplace();
        SPIFlash_Init();
        // Without this the writes in the tests would be refused, as the write protection test
        // shows by turning it off.
        SPIFlash_BlockWriteEnable(1);
        MSC_Enable();
        ASSERT_TRUE(qvtest::UsbComputer::plug_in()) << sim::board().usb_host.enumeration().error;
    }
    // SetUp() calls this through the virtual table, so a derived fixture can fit another chip
    // without repeating the rest.
    virtual void fit_chip() { volume_.fit(chip_id_); }
    qvtest::UsbComputer& pc() { return *computer_; }
    // Reads the store directly, without USB or the firmware, as an independent check on both.
    // Offsets are in bytes: block 500 starts at 2048000.
    static Bytes logical(uint32_t block, uint32_t count = 1) {
        return sim::flash_store().logical(block * kBlock, count * kBlock);
    }
    // Asking also clears the sense, so a second call after one failure reports 0, 0.
    ScsiResult sense() { return pc().scsi(MassStorageHost::request_sense()); }
    // The generator's sequence is fixed by the seed, so a test can build the same bytes again
    // later instead of keeping a copy.
    static Bytes pattern(size_t n, unsigned seed) {
        std::mt19937 rng(seed);
        Bytes b(n);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }

    // Read when fit_chip() runs; a derived fixture has to change it before calling
    // UsbDisk::SetUp().
    uint32_t chip_id_ = 0xEF4017;
    qvtest::Volume volume_;
    std::optional<qvtest::UsbComputer> computer_;
};

// Expect a sense key and code from REQUEST SENSE.
#define EXPECT_SENSE(key, asc)                     \
    do {                                           \
        const ScsiResult s_ = sense();             \
        ASSERT_TRUE(s_.passed());                  \
        ASSERT_EQ(s_.data.size(), 18u);            \
        EXPECT_EQ(s_.data[2], key);                \
        EXPECT_EQ(s_.data[12], asc);               \
    } while (0)

TEST_F(UsbDisk, EnumerationReadsTheDescriptorsAndStrings) {
    // These are the answers recorded while SetUp() plugged in; nothing is requested again here.
    const sim::Enumeration& e = sim::board().usb_host.enumeration();
    // Two-byte fields are little-endian: 0x83, 0x04 is 0x0483. The 1, 2, 3 near the end are the
    // string indexes, in the order of the three strings checked below.
    const Bytes device = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x83, 0x04, 0x20, 0x57, 0x00, 0x02, 1, 2, 3, 1};
    EXPECT_EQ(e.device, device);
    // The 32 in the third byte is the total length, 9 + 9 + 7 + 7, and has to change with the
    // descriptors that follow.
    const Bytes config = {9, 2, 32, 0, 1, 1, 0, 0xC0, 0x32,       // configuration
                          9, 4, 0, 0, 2, 0x08, 0x06, 0x50, 0,     // interface: SCSI over bulk-only
                          7, 5, 0x81, 2, 64, 0, 0,                // bulk IN
                          7, 5, 0x02, 2, 64, 0, 0};               // bulk OUT
    EXPECT_EQ(e.config, config);
    EXPECT_EQ(e.strings, (std::vector<std::string>{"QuorvanelTx", "Quorvanel Disk", QuorvanelVersion}));
    EXPECT_EQ(e.max_lun, 0);
}

TEST_F(UsbDisk, StandardRequestsAnswerAsAFullSpeedSelfPoweredDevice) {
    // The arguments are request type, request, value, index and length. The descriptor type is the
    // high byte of the value, so 0x0600 asks for type 6.
    EXPECT_EQ(pc().control({0x80, 6, 0x0600, 0, 10}).reply, sim::UsbReply::Stall) << "no device qualifier";
    EXPECT_EQ(pc().control({0x80, 8, 0, 0, 1}).data, Bytes{1}) << "GET_CONFIGURATION";
    EXPECT_EQ(pc().control({0x80, 0, 0, 0, 2}).data, (Bytes{1, 0})) << "GET_STATUS: self-powered";
    EXPECT_EQ(pc().control({0x80, 6, 0x0200, 0, 64}).data.size(), 32u) << "the whole configuration, no more";
    EXPECT_EQ(pc().control({0x80, 6, 0x0100, 0, 8}).data.size(), 8u) << "cut to wLength";
    EXPECT_EQ(pc().control({0x21, 0x42, 0, 0, 0}).reply, sim::UsbReply::Stall) << "unknown class request";
    EXPECT_TRUE(pc().scsi(MassStorageHost::test_unit_ready()).passed()) << "control stalls leave the disk alone";
}

// The reply has to equal want in length as well as in content, which is how cut and uncut replies
// are told apart.
struct CommandCase {
    const char* name;
    sim::ScsiCommand cmd;
    Bytes want;  // the data phase
};

TEST_F(UsbDisk, CommandsAnswerWithinTheirAllocationLengths) {
    // The 8 header bytes and texts of 8, 16 and 4 characters make 36, so a request for 96 still
    // gets 36. The spaces pad the texts to their fixed widths.
    Bytes inquiry = {0x00, 0x80, 0x02, 0x02, 0x20, 0, 0, 0};
    for (const char* text : {"ST      ", "SD Flash Disk   ", "1.0 "}) inquiry.insert(inquiry.end(), text, text + strlen(text));
    // Numbers in the replies are big-endian. READ CAPACITY names the last block, 0x07FF = 2047,
    // while READ FORMAT CAPACITIES gives the count, 0x0800 = 2048; both give the block size as
    // 0x1000 = 4096.
    const CommandCase cases[] = {
        {"INQUIRY 36", MassStorageHost::inquiry(36), inquiry},
        {"INQUIRY 8", MassStorageHost::inquiry(8), Bytes(inquiry.begin(), inquiry.begin() + 8)},
        {"INQUIRY 96", MassStorageHost::inquiry(96), inquiry},
        {"INQUIRY EVPD", MassStorageHost::inquiry(36, true), Bytes(5, 0)},
        {"REQUEST SENSE 18", MassStorageHost::request_sense(18), {0x70, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"REQUEST SENSE 3", MassStorageHost::request_sense(3), {0x70, 0, 0}},
        {"MODE SENSE 4", MassStorageHost::mode_sense(4), {0x03, 0, 0, 0}},
        {"MODE SENSE 192", MassStorageHost::mode_sense(192), {0x03, 0, 0, 0}},
        {"MODE SENSE 2", MassStorageHost::mode_sense(2), {0x03, 0}},
        {"READ FORMAT CAPACITIES", MassStorageHost::read_format_capacities(252), {0, 0, 0, 8, 0, 0, 0x08, 0, 2, 0, 0x10, 0}},
        {"READ FORMAT CAPACITIES 4", MassStorageHost::read_format_capacities(4), {0, 0, 0, 8}},
        {"READ CAPACITY", MassStorageHost::read_capacity(), {0, 0, 0x07, 0xFF, 0, 0, 0x10, 0}},
        {"TEST UNIT READY", MassStorageHost::test_unit_ready(), {}},
        {"FORMAT UNIT", {{0x04, 0, 0, 0, 0, 0}, true, 0, {}}, {}},
        {"SEND DIAGNOSTIC", {{0x1D, 0, 0, 0, 0, 0}, true, 0, {}}, {}},
    };
    // All rows run in one session. The REQUEST SENSE rows expect zeros because the commands before
    // them passed.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScsiResult r = pc().scsi(c.cmd);
        EXPECT_EQ(r.outcome, ScsiResult::Passed);
        EXPECT_EQ(r.data, c.want);
    }
}

TEST_F(UsbDisk, AFailedCommandLeavesItsSenseForOneRequestSense) {
    const sim::ScsiCommand unknown = {{0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 0xFF, 0}, true, 255, {}};
    EXPECT_EQ(pc().scsi(unknown).outcome, ScsiResult::Failed);
    // The first request returns the sense and clears it, so the second finds nothing.
    EXPECT_SENSE(5, 0x24);
    EXPECT_SENSE(0, 0);
    EXPECT_EQ(pc().scsi(MassStorageHost::read10(0, 0)).outcome, ScsiResult::Failed) << "a count of 0";
    // No sense is read after the failed read above; otherwise this could not show that the good
    // command did the clearing.
    EXPECT_TRUE(pc().scsi(MassStorageHost::test_unit_ready()).passed()) << "a good command clears the sense";
    EXPECT_SENSE(0, 0);
}

TEST_F(UsbDisk, ReadsReturnTheVolumeFromTheFirstToTheLastBlock) {
    for (uint32_t block : {0u, 1u, 7u, kBlocks - 1}) {
        SCOPED_TRACE(block);
        const ScsiResult r = pc().scsi(MassStorageHost::read10(block, 1));
        EXPECT_TRUE(r.passed());
        EXPECT_EQ(r.data, logical(block));
    }
    // Ends exactly at the disk's end, 2046 + 2 = 2048, so a range check that is one too strict
    // fails here.
    const ScsiResult two = pc().scsi(MassStorageHost::read10(kBlocks - 2, 2));
    EXPECT_TRUE(two.passed());
    EXPECT_EQ(two.data, logical(kBlocks - 2, 2));
}

// The widths are those of the READ(10) and WRITE(10) fields. With them 0xFFFFFFFF + 2 becomes 1 in
// 32 bits, which a check of the sum alone would take for a valid range.
struct RangeCase {
    const char* name;
    uint32_t block;
    uint16_t count;
};
// Past the end, and block + count wrapping round 32 bits onto the boot sector.
constexpr RangeCase kOutOfRange[] = {
    {"at the end", kBlocks, 1},
    {"across the end", kBlocks - 1, 2},
    {"far past", 0x80000000u, 1},
    {"wrapping to 0", 0xFFFFFFFFu, 1},
    {"wrapping past 0", 0xFFFFFFFFu, 2},
    {"wrapping far", 0xFFFFF000u, 0x2000},
};

TEST_F(UsbDisk, ReadsOutsideTheDiskFailWithIllegalRequest) {
    for (const RangeCase& c : kOutOfRange) {
        SCOPED_TRACE(c.name);
        const ScsiResult r = pc().scsi(MassStorageHost::read10(c.block, c.count, 64));
        EXPECT_EQ(r.outcome, ScsiResult::Failed);
        EXPECT_TRUE(r.data.empty());
        EXPECT_SENSE(5, 0x24);
    }
}

TEST_F(UsbDisk, WritesOutsideTheDiskFailAndLeaveEveryBlockAlone) {
    // The whole disk is kept, since a wrapped address could land on a block far from the one
    // named.
    const Bytes before = logical(0, kBlocks);
    for (const RangeCase& c : kOutOfRange) {
        SCOPED_TRACE(c.name);
        sim::ScsiCommand w = MassStorageHost::write10(c.block, pattern(kBlock, 1));
        // write10() set the count from one block of data. Bytes 7 and 8 hold it big-endian, so
        // 0x2000 becomes 0x20, 0x00, while the data offered stays 4096 bytes.
        w.cdb[7] = static_cast<uint8_t>(c.count >> 8);
        w.cdb[8] = static_cast<uint8_t>(c.count);
        const ScsiResult r = pc().scsi(w);
        EXPECT_EQ(r.outcome, ScsiResult::Failed);
        EXPECT_SENSE(5, 0x24);
    }
    EXPECT_TRUE(logical(0, kBlocks) == before) << "nothing written";
}

TEST_F(UsbDisk, AWrittenBlockChangesThatBlockOnly) {
    const Bytes before = logical(0, kBlocks);
    for (uint32_t block : {0u, kBlocks - 1}) {
        SCOPED_TRACE(block);
        // Seeding with the block number gives the two blocks different data, so one landing in the
        // other's place shows.
        const Bytes data = pattern(kBlock, block);
        EXPECT_TRUE(pc().scsi(MassStorageHost::write10(block, data)).passed());
        EXPECT_EQ(logical(block), data);
        EXPECT_EQ(pc().scsi(MassStorageHost::read10(block, 1)).data, data);
    }
    // The two written blocks are put back from the earlier copy; whatever still differs was
    // changed by mistake.
    Bytes after = logical(0, kBlocks);
    for (uint32_t block : {0u, kBlocks - 1})
        std::copy_n(before.begin() + block * kBlock, kBlock, after.begin() + block * kBlock);
    EXPECT_TRUE(after == before) << "every other block as it was";
}

// cell() gives the stored byte and logical() its inverse, so an erased cell of 0xFF reads as 0 to
// the computer.
TEST_F(UsbDisk, TheChipHoldsTheComplementOfWhatTheComputerWrote) {
    const Bytes data = pattern(kBlock, 7);
    ASSERT_TRUE(pc().scsi(MassStorageHost::write10(kBlocks - 1, data)).passed());
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(sim::flash_store().cell((kBlocks - 1) * kBlock + i), static_cast<uint8_t>(~data[i])) << i;
}

TEST_F(UsbDisk, AMultiBlockWriteWithAShortFirstPacketIsSplitAtTheBlockEnd) {
    const Bytes data = pattern(2 * kBlock, 3);
    ASSERT_TRUE(pc().raw_out(MassStorageHost::command_block(77, MassStorageHost::write10(500, data))).ok());
    // 32 bytes first, then whole packets: one of them straddles the blocks.
    size_t at = 0;
    // After the 32 bytes, packets start at 32, 96 and so on. The one at 4064 runs to 4128 and puts
    // 32 bytes in each block; the last one is 32 bytes again.
    for (size_t n = 32; at < data.size(); n = 64) {
        n = std::min(n, data.size() - at);
        ASSERT_TRUE(pc().raw_out(Bytes(data.begin() + at, data.begin() + at + n)).ok()) << at;
        at += n;
    }
    const sim::Transfer status = pc().status_in();
    // A status block is 13 bytes long, and its last byte is 0 for a passed command.
    ASSERT_EQ(status.data.size(), 13u);
    EXPECT_EQ(status.data[12], 0);
    EXPECT_EQ(logical(500, 2), data);
}

struct BadBlock {
    const char* name;
    Bytes packet;
};

TEST_F(UsbDisk, ABadCommandBlockStallsUntilResetRecovery) {
    // A good command first, so its bytes sit in the device's buffer.
    ASSERT_TRUE(pc().scsi(MassStorageHost::write10(kBlocks - 1, pattern(kBlock, 9))).passed());
    // A valid command block is 31 bytes; the cases below shorten it, lengthen it or spoil one
    // byte.
    const Bytes good = MassStorageHost::command_block(5, MassStorageHost::inquiry());
    auto with = [&good](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // Offset 3 is the last letter of the signature and offset 14 the command length, which may be
    // 1 to 16, so 0 and 17 lie just outside.
    const BadBlock cases[] = {
        {"13 bytes starting USBC", Bytes(good.begin(), good.begin() + 13)},
        {"30 bytes", Bytes(good.begin(), good.end() - 1)},
        {"32 bytes", [&good] { Bytes b = good; b.push_back(0); return b; }()},
        {"64 bytes", [&good] { Bytes b = good; b.resize(64); return b; }()},
        {"wrong signature", with(3, 'D')},
        {"command length 0", with(14, 0)},
        {"command length 17", with(14, 17)},
    };
    for (const BadBlock& c : cases) {
        SCOPED_TRACE(c.name);
        pc().log.clear();
        // The packet itself is accepted; the rejection shows only in the stalls that follow.
        EXPECT_TRUE(pc().raw_out(c.packet).ok());
        EXPECT_EQ(pc().status_in().reply, sim::UsbReply::Stall) << "no status: the IN endpoint stalls";
        EXPECT_EQ(pc().raw_out(good).reply, sim::UsbReply::Stall) << "and so does OUT";
        // Needed before the next case too, since until then even a good command block is stalled.
        pc().reset_recovery();
        const ScsiResult r = pc().scsi(MassStorageHost::inquiry());
        EXPECT_TRUE(r.passed());
        EXPECT_EQ(r.data.size(), 36u);
        EXPECT_SENSE(0, 0);
    }
    EXPECT_TRUE(logical(kBlocks - 1) == pattern(kBlock, 9)) << "no stale WRITE ran again";
}

TEST_F(UsbDisk, ResetRecoveryInAWriteDataPhaseReturnsToCommands) {
    const Bytes data = pattern(kBlock, 4);
    // Announces 4096 bytes, of which only 1024 follow, so the device is left waiting in the middle
    // of a block.
    ASSERT_TRUE(pc().raw_out(MassStorageHost::command_block(9, MassStorageHost::write10(300, data))).ok());
    ASSERT_TRUE(pc().raw_out(Bytes(data.begin(), data.begin() + 1024)).ok());
    // The computer gives up on the transfer and recovers.
    pc().reset_recovery();
    const ScsiResult r = pc().scsi(MassStorageHost::inquiry());
    EXPECT_TRUE(r.passed()) << "the command block is taken as a command";
    EXPECT_EQ(r.data.size(), 36u);
    // Byte 1024 is where the next data would have gone. Had the INQUIRY block been taken as data,
    // its signature's 'U' would be here.
    EXPECT_EQ(logical(300)[1024], 0) << "and not programmed as data";
    EXPECT_TRUE(pc().scsi(MassStorageHost::write10(300, data)).passed());
    EXPECT_EQ(logical(300), data);
}

TEST_F(UsbDisk, ClearingAHaltAfterAStalledDataPhaseKeepsTheDisk) {
    // The computer halts and clears the endpoints itself between commands.
    EXPECT_TRUE(pc().control({0x02, 3, 0, 0x81, 0}).ok());
    // Request 1 clears the halt that request 3 set on endpoint 0x81. The next command needs that
    // endpoint for both its data and its status.
    EXPECT_TRUE(pc().control({0x02, 1, 0, 0x81, 0}).ok());
    EXPECT_TRUE(pc().scsi(MassStorageHost::read_capacity()).passed());
}

TEST_F(UsbDisk, WriteProtectionIsReportedAndWritesFail) {
    SPIFlash_BlockWriteEnable(0);
    const Bytes before = logical(50);
    // The 0x80 in the third byte is the write-protect flag, and it follows the setting without a
    // new plug-in.
    EXPECT_EQ(pc().scsi(MassStorageHost::mode_sense()).data, (Bytes{0x03, 0, 0x80, 0}));
    const ScsiResult w = pc().scsi(MassStorageHost::write10(50, pattern(kBlock, 5)));
    EXPECT_EQ(w.outcome, ScsiResult::Failed) << "the status of the refused write, not a phase error";
    // Key 7 with 0x27 means write protected, unlike the 5 and 0x24 of a bad address.
    EXPECT_SENSE(7, 0x27);
    EXPECT_EQ(logical(50), before);
    SPIFlash_BlockWriteEnable(1);
    EXPECT_EQ(pc().scsi(MassStorageHost::mode_sense()).data, (Bytes{0x03, 0, 0, 0}));
    EXPECT_TRUE(pc().scsi(MassStorageHost::write10(50, pattern(kBlock, 5))).passed());
}

// Fits a chip of the same 8 MiB under another id. The copied volume is not put on it, yet plugging
// in must still succeed.
class UsbDiskWithoutChip : public UsbDisk {
    void fit_chip() override {
        sim::fit_flash(sim::flash_chip_custom(0x123456, 8u << 20), std::make_shared<sim::FlashStore>(8u << 20));
    }
};

TEST_F(UsbDiskWithoutChip, ReportsNoMediumInsteadOfAHugeDisk) {
    const ScsiResult r = pc().scsi(MassStorageHost::read_capacity());
    EXPECT_EQ(r.outcome, ScsiResult::Failed);
    // Reporting a last block computed from zero blocks would wrap to 0xFFFFFFFF, the huge disk of
    // the test's name.
    EXPECT_TRUE(r.data.empty());
    EXPECT_SENSE(2, 0x3A);
    EXPECT_EQ(pc().scsi(MassStorageHost::read10(0, 1)).outcome, ScsiResult::Failed);
}

// The SST25 (word auto-address-increment) and SST26 (page program, block
// protection register) families.
class UsbDiskOnSst : public UsbDisk, public ::testing::WithParamInterface<uint32_t> {
    void SetUp() override {
        // Set first, because UsbDisk::SetUp() fits the chip with this id.
        chip_id_ = GetParam();
        UsbDisk::SetUp();
    }
};

TEST_P(UsbDiskOnSst, WritesAndReadsBack) {
    const Bytes data = pattern(2 * kBlock, 11);
    ASSERT_TRUE(pc().scsi(MassStorageHost::write10(20, data)).passed());
    EXPECT_EQ(pc().scsi(MassStorageHost::read10(20, 2)).data, data);
    SPIFlash_BlockWriteEnable(0);
    // The refused data comes from another seed, so the comparison below would show even a partial
    // write.
    EXPECT_EQ(pc().scsi(MassStorageHost::write10(20, pattern(kBlock, 1))).outcome, ScsiResult::Failed);
    EXPECT_EQ(logical(20, 2), data);
}
INSTANTIATE_TEST_SUITE_P(Chips, UsbDiskOnSst, ::testing::Values(0xBF254Bu, 0xBF2643u));

}  // namespace

namespace {

// The computer formats the disk anew (another root directory size, so the
// files move) and writes a settings file; after the session the firmware
// finds that file where the new volume has it.
TEST_F(UsbDisk, AfterTheSessionTheVolumeIsMountedAnew) {
    // Mounts the old volume first, so the firmware knows the old layout. It is not called again:
    // the new mount has to come from ending the session.
    ASSERT_EQ(FS_Init(), 1);
    qvtest::Volume other;
    // A root directory of 1024 entries of 32 bytes fills 8 sectors of 4096.
    ASSERT_TRUE(other.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 1024 -n OTHER"));
    ASSERT_TRUE(other.put("tx.ini", "contrast=3\n"));
    std::ifstream in(other.path(), std::ios::binary);
    const Bytes image{std::istreambuf_iterator<char>(in), {}};
    // The loop below cuts the image into blocks without checking its end, so the size has to match
    // exactly.
    ASSERT_EQ(image.size(), kBlocks * kBlock);
    for (uint32_t b = 0; b < kBlocks; ++b) {
        const Bytes block(image.begin() + b * kBlock, image.begin() + (b + 1) * kBlock);
        if (block == Bytes(kBlock, 0) || block == logical(b)) continue;
        ASSERT_TRUE(pc().scsi(MassStorageHost::write10(b, block)).passed()) << b;
    }
    MSC_Disable();
    EXPECT_FALSE(sim::board().usb_connected());
    tazu_FILE* f = tazu_fopen2(nullptr, "tx.ini", "r");
    ASSERT_NE(f, nullptr);
    // At most 31 bytes are read into the zeroed array, which leaves a terminator for the
    // comparison.
    char text[32] = {};
    tazu_fread(text, 1, sizeof text - 1, f);
    tazu_fclose(f);
    EXPECT_STREQ(text, "contrast=3\n");
}

}  // namespace
