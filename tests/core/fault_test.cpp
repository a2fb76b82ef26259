// The crash log over the simulated part and a real FAT volume: the record of
// both fault kinds against a known frame, backtrace limits, the errors.txt
// cases, the UART stopped, a fault inside a flash command, every chip family.
#include <cstdio>
#include <string>
#include <vector>

#include "cm3/gpio.h"
#include "cm3/spi.h"
#include "support/board.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/fault.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"
#include "version.h"

namespace {

using qvtest::Volume;

// R0..R3, R12, LR, PC, xPSR, then the stack above the frame.
const std::vector<uint32_t> kFrame = {0x10, 0x11, 0x12, 0x13, 0x1c, 0x0800abcd, 0x08001234, 0x21000000};

// Eight lowercase digits with leading zeros; the ninth byte of the buffer holds the terminator.
std::string hex8(uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

// The lines a record holds before its address-dependent ones.
std::string head(const char* kind, const std::vector<uint32_t>& f) {
    // Expects f in the order of the stacked frame: f[5] is LR and f[6] is PC. The comparison stops
    // before the stack lines, whose addresses a test does not fix in advance.
    std::string s = std::string("\n\n[") + kind + " fault]\r\n" + QuorvanelVersion + "\r\n";
    const char* names[8] = {"R0 = ", "R1 = ", "R2 = ", "R3 = ", "R12 = ",
                            "LR [R14] (subroutine call return address) = ", "PC [R15] (program counter) = ",
                            "PSR = "};
    for (int i = 0; i < 8; ++i) s += names[i] + hex8(f[i]) + "\r\n";
    // The simulated part is expected to report zero in these registers, even after a hard fault
    // has been raised.
    for (const char* n : {"BFAR = ", "CFSR = ", "HFSR = ", "DFSR = ", "AFSR = ", "SCB_SHCSR = "})
        s += std::string(n) + "00000000\r\n";
    return s;
}

// Each case follows one path: boot() builds a volume and starts the board over it, a fault or a
// hang is provoked, and run_to_reset() lets virtual time pass until the watchdog throws. Only then
// is errors.txt read back from the volume with record(), and backtrace() takes its stack lines
// apart. uart_ collects what was sent over the serial port, for comparison with the file.
class CrashLog : public qvtest::PoweredBoard {
  protected:
    // The base SetUp is left to boot(), because the volume must be fitted before power-on and a
    // table test boots once per row.
    void SetUp() override { QV_REQUIRE_TOOLS(); }
    // A volume for chip `id` with errors.txt holding `errors` (none for null)
    // and a neighbour file; the start-up steps the crash log relies on.
    void boot(const std::string* errors, uint32_t id = 0xEF4017) {
        const sim::FlashChip chip = *sim::flash_chip_for(id);
        // One sector of 4096 bytes per cluster on a FAT12 volume, sized in KiB from the chip. A
        // file's first sector is therefore also its first cluster, which the errors.txt cases
        // depend on.
        ASSERT_TRUE(volume_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512", chip.bytes / 1024));
        if (errors) ASSERT_TRUE(volume_.put("errors.txt", *errors));
        // At 5000 bytes this file covers two clusters, so a crash write that strays into them
        // shows up as changed content.
        ASSERT_TRUE(volume_.put("other.txt", std::string(5000, 'o')));
        volume_.fit(id);
        PoweredBoard::SetUp();
        ASSERT_TRUE(start_to_volume());
        UART_Initialize();
        mcu().usart1.on_frame([this](sim::Time, const std::vector<uint8_t>& b) { uart_.append(b.begin(), b.end()); });
        // Without this nothing would end a run after the crash record, and run_to_reset() would
        // report a failure.
        CLOCK_StartWatchdog();
    }
    // Runs until the hardware watchdog ends the run; its message.
    std::string run_to_reset() {
        try {
            // Well beyond the 3000 ms the hardware watchdog needs after its last feed, so coming
            // back normally means that no reset took place.
            run_for(sim::ms(10000));
        } catch (const sim::Halt& h) {
            EXPECT_EQ(h.status, 1);
            return h.why;
        }
        ADD_FAILURE() << "no reset";
        return "";
    }
    std::string hard_fault(const std::vector<uint32_t>& stack = kFrame) {
        // The first eight words are the exception frame; whatever follows them lies above it on
        // the stack.
        mcu().raise_hard_fault(stack);
        return run_to_reset();
    }
    // The record in errors.txt, up to its last line.
    std::string record() const {
        const std::string f = volume_.type("errors.txt");
        const size_t done = f.find("Done\r\n");
        // The rest of the sector follows the record, so the text is cut after the six characters
        // of the closing line. Without that line the first 2000 characters are returned, which
        // keeps a failure message readable.
        return done == std::string::npos ? f.substr(0, 2000) : f.substr(0, done + 6);
    }
    // The backtrace lines' words, each checked to stand at its address.
    static std::vector<uint32_t> backtrace(const std::string& rec) {
        const size_t at = rec.find("Stack Detect:");
        // The label is 13 characters long and eight hex digits follow it.
        const uint32_t sp = static_cast<uint32_t>(std::stoul(rec.substr(at + 13, 8), nullptr, 16));
        std::vector<uint32_t> words;
        // A line is 21 characters: an 8-digit address, 3 separators, an 8-digit word and CR LF,
        // which puts the word at offset 11. With no lines at all, "Done" stands right after the
        // heading and the result is empty.
        for (size_t p = rec.find("Backtrace:\r\n") + 12; rec.compare(p, 4, "Done") != 0; p += 21) {
            const uint32_t addr = static_cast<uint32_t>(std::stoul(rec.substr(p, 8), nullptr, 16));
            EXPECT_EQ((addr - sp) % 4, 0u) << "these stacks hold return addresses only at whole words";
            words.push_back(static_cast<uint32_t>(std::stoul(rec.substr(p + 11, 8), nullptr, 16)));
        }
        return words;
    }
    Volume volume_;
    std::string uart_;
};

TEST_F(CrashLog, HardFaultRecordHoldsTheFrame) {
    const std::string errors(100, 'x');
    boot(&errors);
    std::vector<uint32_t> stack = kFrame;
    // Only odd words in the flash area count as return addresses, since the core sets bit 0 in
    // them. So 0x08004001 and 0x0800beef are listed, while 0x12345678 lies outside flash and
    // 0x08000000 is even. From the frame LR 0x0800abcd qualifies, but the even PC 0x08001234 does
    // not.
    stack.insert(stack.end(), {0x08004001, 0x12345678, 0x0800beef, 0x08000000});
    const std::string why = hard_fault(stack);
    EXPECT_NE(why.find("hard fault; a crash record was written"), std::string::npos) << why;
    const std::string rec = record();
    EXPECT_EQ(rec.substr(0, head("Hard", stack).size()), head("Hard", stack));
    EXPECT_NE(rec.find("\r\nTop of Stack:"), std::string::npos);
    EXPECT_EQ(backtrace(rec), (std::vector<uint32_t>{0x0800abcd, 0x08004001, 0x0800beef}));
    EXPECT_EQ(uart_, rec) << "the UART gets the same record";
}

// The first row fails each condition in turn: a word outside flash, an even flash address and an
// odd RAM address. The second offers 30 valid words, of which 20 are printed.
TEST_F(CrashLog, BacktraceLimits) {
    struct Row {
        const char* name;
        std::vector<uint32_t> above;
        size_t lines;
    } rows[] = {
        {"nothing plausible", {0x12345678, 0x08001000, 0x20000001}, 0},
        {"a deep stack", std::vector<uint32_t>(30, 0x08002001), 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string errors(100, 'x');
        boot(&errors);
        std::vector<uint32_t> stack = {1, 2, 3, 4, 5, 6, 7, 8};  // no return address in the frame
        stack.insert(stack.end(), r.above.begin(), r.above.end());
        hard_fault(stack);
        const std::string rec = record();
        EXPECT_EQ(backtrace(rec).size(), r.lines);
        if (!r.lines) EXPECT_NE(rec.find("Backtrace:\r\nDone\r\n"), std::string::npos);
    }
}

TEST_F(CrashLog, StuckMainLoopWritesASoftFault) {
    const std::string errors(100, 'x');
    boot(&errors);
    // No fault is raised here. The main loop just stops feeding, so the software watchdog's trap
    // has to write the record.
    mcu().hang_thread();
    const std::string why = run_to_reset();
    EXPECT_NE(why.find("software watchdog); a crash record was written"), std::string::npos) << why;
    EXPECT_EQ(record().substr(0, 16), "\n\n[Soft fault]\r\n");
}

// The log only overwrites a sector the file already owns; it neither creates the file nor
// allocates space. That is why an absent or empty file gets no record, and a 3-byte file can grow
// to 4095 bytes within its single cluster.
TEST_F(CrashLog, ErrorsFileCases) {
    struct Row {
        const char* name;
        bool present;
        std::string content;
        bool recorded;
        size_t size_after;
    } rows[] = {
        {"absent", false, "", false, 0},
        {"0 bytes: no sector to write", true, "", false, 0},
        {"short: raised to its sector", true, "old", true, 4095},
        {"two sectors: the first rewritten", true, std::string(8192, 'x'), true, 8192},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        boot(r.present ? &r.content : nullptr);
        hard_fault();
        const std::string f = r.present ? volume_.type("errors.txt") : "";
        EXPECT_EQ(f.size(), r.size_after);
        // Searching backwards from position 0 tests whether the text starts with the heading.
        EXPECT_EQ(f.rfind("\n\n[Hard fault]\r\n", 0) == 0, r.recorded);
        if (r.size_after == 8192) EXPECT_EQ(f.substr(4096), std::string(4096, 'x'));
        EXPECT_EQ(volume_.type("other.txt"), std::string(5000, 'o'));
        // The raised size must still agree with the cluster chain, which the file system check
        // confirms.
        EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;
        EXPECT_EQ(uart_.rfind("\n\n[Hard fault]\r\n", 0), 0u) << "the UART always gets it";
    }
}

TEST_F(CrashLog, TheUartStoppedTakesNothingAndHoldsNothingUp) {
    const std::string errors(100, 'x');
    boot(&errors);
    // The record must still reach its last line in the file, so the writer cannot be waiting on a
    // transmitter that no longer runs.
    UART_Stop();
    hard_fault();
    EXPECT_EQ(record().substr(record().size() - 6), "Done\r\n");
    EXPECT_TRUE(uart_.empty());
}

// The crash log has to regain a flash chip that is not ready for a new command. In the first row
// the chip still expects address bytes and would swallow the next command as data; in the second
// it is busy with an erase.
TEST_F(CrashLog, AFaultInsideAFlashCommand) {
    struct Row {
        const char* name;
        void (*interrupted)();
    } rows[] = {
        {"a read with its chip select low", [] {
             gpio_clear(GPIOB, GPIO2);
             spi_xfer(SPI1, 0x03);
             spi_xfer(SPI1, 0x00);
         }},
        {"an erase still running", [] {
             gpio_clear(GPIOB, GPIO2);
             spi_xfer(SPI1, 0x06);
             // Raising chip select ends the write enable command, without which the chip would
             // ignore the erase that follows.
             gpio_set(GPIOB, GPIO2);
             gpio_clear(GPIOB, GPIO2);
             // The address 0x7ff000 lies 4096 bytes below the 8 MB end, away from the files under
             // test.
             for (uint8_t b : {0x20, 0x7f, 0xf0, 0x00}) spi_xfer(SPI1, b);  // the chip's last sector
             gpio_set(GPIOB, GPIO2);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string errors(100, 'x');
        boot(&errors);
        r.interrupted();
        hard_fault();
        EXPECT_EQ(record().substr(0, head("Hard", kFrame).size()), head("Hard", kFrame));
        EXPECT_EQ(record().substr(record().size() - 6), "Done\r\n");
    }
}

TEST_F(CrashLog, EveryChipFamily) {
    // The volume is rebuilt to each chip's size, and the neighbour file shows that the chip's own
    // way of erasing and writing touched nothing else.
    for (uint32_t id : {0xEF4017u, 0xBF2541u, 0xBF2641u, 0xC22016u, 0x9D6016u, 0x1F4401u, 0x7F9D46u}) {
        SCOPED_TRACE(hex8(id));
        const std::string errors(100, 'x');
        boot(&errors, id);
        hard_fault();
        EXPECT_EQ(record().substr(0, head("Hard", kFrame).size()), head("Hard", kFrame));
        EXPECT_EQ(record().substr(record().size() - 6), "Done\r\n");
        EXPECT_EQ(volume_.type("other.txt"), std::string(5000, 'o'));
    }
}

}  // namespace
