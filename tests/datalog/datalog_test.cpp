// The data log over a real FAT volume: records byte for byte, continuation
// across runs, full, empty and cut files, a model change while logging, and
// the reset. The file is read back with mtools.
#include <string>

#include "config/model.h"
#include "datalog.h"
#include "inputs.h"
#include "mixer.h"
#include "support/board.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"
#include "telemetry.h"
#include "timer.h"

namespace {

// Runs the data logger against a FAT volume and compares datalog.bin with byte strings built by
// hand. A test prepares the file, powers the board on over it, selects items, lets virtual time
// pass with an update every 100 ms, and reads the file back. Selections and switch positions go
// through the shared Model and raw globals, which every restart sets up afresh. bytes() and
// header() build the expected contents.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
// A header is two marker bytes, the rate and one bit per selected item, 16 bytes in all. Item 44
// sets bit 4 of mask byte 5.
std::string header(std::initializer_list<unsigned> items, u8 rate = 0) {
    std::string h = bytes({0x05, 0xF7, rate});
    std::string sel(DATALOG_SOURCE_BYTES, '\0');
    for (unsigned i : items) sel[i / 8] = static_cast<char>(sel[i / 8] | (1 << (i % 8)));
    return h + sel;
}

// SetUp only checks for the tools, because the volume has to exist before power-on. start() makes
// a new volume, while restart() keeps the present one, which lets a test continue an earlier log.
class Datalog : public qvtest::PoweredBoard {
  protected:
    void SetUp() override { QV_REQUIRE_TOOLS(); }
    // A volume whose datalog.bin holds `content` (none for a null content).
    void start(const std::string* content) {
        ASSERT_TRUE(volume_.mkfs("-S 4096 -s 1 -F 12 -f 2 -r 512"));
        if (content) ASSERT_TRUE(volume_.put("datalog.bin", *content));
        restart();
    }
    // Power-on over the volume as it is, then the start-up steps the log needs.
    void restart() {
        volume_.fit();
        PoweredBoard::SetUp();
        ASSERT_TRUE(start_to_volume());
        clear_model(1);
        // The switch input is set to its maximum so that logging is on by default; the gating test
        // turns it to the minimum.
        Model.datalog.enable = INP_GEAR1;
        raw[INP_GEAR1] = CHAN_MAX_VALUE;
        TIMER_Init();
        // Comes after the volume is up and the model is set, since it looks for the end of the
        // existing log in the file.
        DATALOG_Init();
    }
    static void select(std::initializer_list<unsigned> items) {
        // Call this after start(), whose clear_model() would otherwise wipe the selection.
        for (unsigned i : items) DATALOG_ApplyMask(i, 1);
    }
    // Main-loop passes every 100 ms for `ms`.
    void log_for(u32 ms) {
        // The first record falls on the first pass and the next a second later, so log_for(100)
        // writes one record and log_for(1100) writes two.
        for (u32 t = 0; t < ms; t += 100) {
            run_for(sim::ms(100));
            DATALOG_Update();
        }
    }
    std::string file() const { return volume_.type("datalog.bin"); }
    qvtest::Volume volume_;
};

TEST_F(Datalog, RecordsOfASelectionByteForByte) {
    const std::string zeros(4096, '\0');
    start(&zeros);
    select({0, 40, 44, 65, DLOG_GPSALT});
    EXPECT_EQ(DATALOG_GetSize(Model.datalog.source), 2 + 1 + 1 + 1 + 4);
    raw[INP_AILERON] = -150;     // item 40: -1
    raw[INP_AUX2] = -12900;      // item 44: -128
    Telemetry.gps.altitude = -2;
    log_for(1100);
    const std::string f = file();
    // A leading 0xFF, then the items in order: two bytes of timer, -1, -128, a zero byte, and the
    // altitude -2 with its low byte first. The 9 bytes of data plus the lead make 10, so two
    // records after the header end at 36.
    const std::string rec = bytes({0xFF, 0, 0, 0xFF, 0x80, 0, 0xFE, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(f.substr(0, 16 + 10), header({0, 40, 44, 65, DLOG_GPSALT}) + rec);
    EXPECT_EQ(f.substr(26, 10), rec) << "one record a second";
    EXPECT_EQ(f[36], '\0');
    EXPECT_EQ(DATALOG_Remaining(), 4096 - 36);
}

// Values are hundredths of a percent, cut towards zero and held to a signed byte: -150 gives -1,
// 99 gives 0, 12800 gives 127 and -12900 gives -128.
TEST_F(Datalog, SourcePercentagesAndSizes) {
    struct Row {
        s32 value;
        int logged;
    } rows[] = {{10000, 100}, {-10000, -100}, {12799, 127}, {12800, 127}, {30000, 127},
                {-12899, -128}, {-12900, -128}, {-150, -1}, {99, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        const std::string zeros(4096, '\0');
        start(&zeros);
        select({DLOG_INPUTS});
        raw[INP_AILERON] = r.value;
        log_for(100);
        EXPECT_EQ(file().substr(16, 3), bytes({0xFF, r.logged & 0xff, 0}));
    }
    u8 none[DATALOG_SOURCE_BYTES] = {};
    EXPECT_EQ(DATALOG_GetSize(none), 0);
    DATALOG_ApplyMask(DLOG_GPSLOC, 1);
    // The last row's input selection is still in place and adds its one byte to the 8 of the
    // position.
    EXPECT_EQ(DATALOG_GetSize(Model.datalog.source), 1 + 8);
    // A null mask gives 159, the total over the item groups, and not 0 as an empty mask does.
    EXPECT_EQ(DATALOG_GetSize(nullptr), 4 * 2 + 36 * 2 + 59 + 8 + 12);
}

TEST_F(Datalog, ContinuesAfterTheLastRecordOfTheLastRun) {
    // Item 0 takes two bytes, so each record has three and the old log ends at 16 + 6 = 22.
    const std::string old = header({0}) + bytes({0xFF, 1, 0, 0xFF, 2, 0});
    std::string content = old + std::string(4096 - old.size(), '\0');
    start(&content);
    EXPECT_EQ(DATALOG_Remaining(), 4096 - 22);
    log_for(100);
    EXPECT_EQ(file().substr(0, 22), old);
    // A new run writes its own header even in a file with room left. With nothing selected a
    // record is just its 0xFF, so the log grows by 17 bytes to 39.
    EXPECT_EQ(file().substr(22, 16 + 1), header({}) + bytes({0xFF}));
    // And the next run after this one.
    restart();
    EXPECT_EQ(DATALOG_Remaining(), 4096 - 39);
    log_for(100);
    EXPECT_EQ(file().substr(0, 39 + 17), old + header({}) + bytes({0xFF}) + header({}) + bytes({0xFF}));
}

// A log that fills its file or is cut short leaves no room, so nothing may be appended. The last
// row has no header, and its 0xFF bytes count as one-byte records up to the 3192 zeros.
TEST_F(Datalog, EndOfTheLogInFullEmptyAndCutFiles) {
    struct Row {
        const char* name;
        std::string content;
        s32 remaining;
    } rows[] = {
        {"empty file", "", 0},
        {"full of records", header({0}) + std::string(60, '\xff'), 0},  // 20 records of 3 bytes
        {"cut inside a record", header({0}) + bytes({0xFF, 1, 0, 0xFF, 2}), 0},
        {"cut inside a header", header({0}).substr(0, 10), 0},
        {"one-byte records", std::string(5000, '\xff') + std::string(3192, '\0'), 3192},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        start(&r.content);
        EXPECT_EQ(DATALOG_Remaining(), r.remaining);
        log_for(2000);
        // The log writes within the file's existing size and never makes it longer.
        EXPECT_EQ(volume_.type("datalog.bin").size(), r.content.size());
    }
}

TEST_F(Datalog, NoFileNoLog) {
    start(nullptr);
    log_for(2000);
    EXPECT_EQ(DATALOG_Remaining(), 0);
    EXPECT_NE(volume_.mtool("mdir", "-b").out.find("DATALOG"), 0u);
    DATALOG_Reset();  // nothing to clear
}

TEST_F(Datalog, AModelChangeKeepsRecordsUnderTheirHeader) {
    const std::string zeros(4096, '\0');
    start(&zeros);
    select({0});
    log_for(1000);
    // Another model: its selection applies after the page asks for it.
    clear_model(1);
    // clear_model() also wiped the log switch, so it has to be chosen again.
    Model.datalog.enable = INP_GEAR1;
    select({0, 1, 2});
    // The old selection stays in force here: the second record still has three bytes, matching the
    // header already in the file.
    log_for(1000);
    const std::string f = file();
    EXPECT_EQ(f.substr(0, 16), header({0}));
    EXPECT_EQ(f.substr(16, 6), bytes({0xFF, 0, 0, 0xFF, 0, 0}));
    EXPECT_EQ(f[22], '\0');
    // Only now does the new selection take effect, and it begins with a header of its own right
    // after the old records.
    DATALOG_UpdateState();
    log_for(5000);
    EXPECT_EQ(f.substr(0, 22), file().substr(0, 22));
    EXPECT_EQ(file().substr(22, 16), header({0, 1, 2}));
}

TEST_F(Datalog, ResetClearsTheFileAndStartsWithAHeader) {
    const std::string old = header({0}) + bytes({0xFF, 1, 0});
    // Three sectors of nonzero filler show that the reset clears the whole file and not only the
    // part that held records.
    std::string content = old + std::string(3 * 4096 - old.size(), '\x11');
    start(&content);
    DATALOG_Reset();
    // Compared inside EXPECT_TRUE so that a failure does not print 12 KB of zeros twice.
    EXPECT_TRUE(file() == std::string(3 * 4096, '\0'));
    EXPECT_EQ(DATALOG_Remaining(), 3 * 4096);
    log_for(5000);
    EXPECT_EQ(file().substr(0, 17), header({}) + bytes({0xFF}));
}

TEST_F(Datalog, TheLogSwitchGatesRecords) {
    const std::string zeros(4096, '\0');
    start(&zeros);
    raw[INP_GEAR1] = CHAN_MIN_VALUE;
    log_for(3000);
    // With the switch off not even a header is written, so all 4096 bytes remain.
    EXPECT_EQ(DATALOG_Remaining(), 4096);
}

}  // namespace
