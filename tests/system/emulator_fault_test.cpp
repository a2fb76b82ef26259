// Faults as a user meets them in tazu-emu: `fault hard` and `fault hang`, and
// a fault in module code, each take the firmware's fault path, which writes
// its record into errors.txt (and onto --uart-log); the emulator exits 1
// naming the fault. And datalog.bin written while the log switch is on.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;
using qvtest::write_file;

// The crash record's first lines, its backtrace heading and its last line.
void expect_record(const std::string& rec, const char* header) {
    EXPECT_EQ(rec.rfind(header, 0), 0u) << rec.substr(0, 200);
    EXPECT_NE(rec.find("\r\nBacktrace:\r\n"), std::string::npos);
    EXPECT_NE(rec.find("Done\r\n"), std::string::npos);
}

TEST(EmulatorFault, RecordInErrorsTxtAndOnTheUart) {
    struct Row {
        const char* action;
        const char* header;
        const char* message;
    } rows[] = {
        {"fault hard", "\n\n[Hard fault]\r\n", "hard fault; a crash record was written before the independent watchdog reset"},
        {"fault hang", "\n\n[Soft fault]\r\n", "software watchdog); a crash record was written"},
    };
    // Model 1 on SBUS, past its throttle safety, so the UART runs.
    std::string model = volume_file(QV_DEFAULT_IMAGE, "models/model1.ini");
    const size_t at = model.find("\nprotocol=PPM\n");
    ASSERT_NE(at, std::string::npos) << model.substr(0, 100);
    model.replace(at, 14, "\nprotocol=SBUS\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        TempDir dir;
        const std::string img = dir / "v.img";
        ASSERT_TRUE(qvtest::default_image_with(img, {{"errors.txt", "x"}, {"models/model1.ini", model}}));
        write_file(dir / "s.txt", std::string("0 stick LEFT_V -100\n1 ") + r.action + "\n");
        const EmuRun res =
            run_emu("--headless --image " + img + " --script " + dir / "s.txt" + " --uart-log " + dir / "u.log");
        EXPECT_EQ(res.status, 1) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
        expect_record(volume_file(img, "errors.txt"), r.header);
        // The record's bytes, sent without DMA, are on the UART log too.
        EXPECT_NE(read_file(dir / "u.log").find(" 0a 0a 5b "), std::string::npos);
        EXPECT_NE(read_file(dir / "u.log").find(" 44 6f 6e 65 0d 0a\n"), std::string::npos) << "Done";
    }
}

TEST(EmulatorFault, BadModuleCodeExitsOneNamingTheFaultAndWritesTheRecord) {
    TempDir dir;
    const std::string img = dir / "tazu.img";
    ASSERT_TRUE(qvtest::default_image_with(img, {{"protocol/PPM.mod", read_file(QV_FAULT_MODULE)}, {"errors.txt", "x"}}));
    write_file(dir / "s.txt", "0 stick LEFT_V -100\n");  // past the model's throttle safety
    const EmuRun r =
        run_emu("--headless --until 1 --image " + img + " --script " + dir / "s.txt" + " --channels-log " + dir / "ch.log");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tazu-emu: firmware fault: SIGSEGV (invalid memory access at 0x00000010) at 0x2000"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" in the module area; a crash record was written (at 0."), std::string::npos) << r.out;
    EXPECT_NE(read_file(dir / "ch.log").find('\n'), std::string::npos) << "the mixer passes before the fault";
    const std::string rec = volume_file(img, "errors.txt");
    expect_record(rec, "\n\n[Hard fault]\r\n");
    EXPECT_NE(rec.find("PC [R15] (program counter) = 2000"), std::string::npos) << "the module's code address";
}

TEST(EmulatorDatalog, RecordsWhileTheSwitchIsOn) {
    TempDir dir;
    const std::string img = dir / "v.img";
    std::string model = volume_file(QV_DEFAULT_IMAGE, "models/model1.ini");
    const std::string off = "[datalog]\nswitch=None\nrate=1 sec\n";
    const size_t at = model.find(off);
    ASSERT_NE(at, std::string::npos) << model;
    model.replace(at, off.size(), "[datalog]\nswitch=GEAR1\nrate=1 sec\nsource=Timer1\n");
    ASSERT_TRUE(qvtest::default_image_with(img, {{"datalog.bin", std::string(4096, '\0')}, {"models/model1.ini", model}}));
    write_file(dir / "s.txt", "1 switch GEAR 1\n4.5 switch GEAR 0\n");
    const EmuRun res = run_emu("--headless --until 6 --image " + img + " --script " + dir / "s.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string log = volume_file(img, "datalog.bin");
    ASSERT_EQ(log.size(), 4096u);
    EXPECT_EQ(log.substr(0, 4), std::string("\x05\xf7\x00\x01", 4)) << "header: rate 1 s, Timer1";
    size_t records = 0;
    for (size_t p = 16; p < log.size() && log[p] == '\xff'; p += 3) ++records;
    EXPECT_GE(records, 3u);
    EXPECT_LE(records, 4u);
    EXPECT_EQ(log.find_first_not_of('\0', 16 + 3 * records), std::string::npos);
}

}  // namespace
