// Faults and the data log from outside: errors.txt after `fault hard` and
// `fault hang`, the record on --uart-log, the exit status and message; and
// datalog.bin written while the log switch is on, read back with mtools.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;
using qvtest::have_mtools;

// The default volume with `name` holding `content`.
std::string image_with(const TempDir& dir, const std::string& name, const std::string& content) {
    const std::string img = dir / "v.img";
    qvtest::mtools("cp " + std::string(QV_DEFAULT_IMAGE) + " " + img);
    write_file(dir / "put", content);
    qvtest::mtools("mcopy -o -i " + img + " " + dir / "put" + " ::" + name);
    return img;
}

TEST(EmulatorFault, RecordInErrorsTxtAndOnTheUart) {
    if (!have_mtools()) GTEST_SKIP() << "mtools is not installed";
    struct Row {
        const char* action;
        const char* header;
        const char* message;
    } rows[] = {
        {"fault hard", "\n\n[Hard fault]\r\n", "hard fault; a crash record was written before the independent watchdog reset"},
        {"fault hang", "\n\n[Soft fault]\r\n", "software watchdog); a crash record was written"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        TempDir dir;
        const std::string img = image_with(dir, "errors.txt", "x");
        write_file(dir / "s.txt", std::string("1 ") + r.action + "\n");
        const qvtest::EmuRun res =
            run_emu("--headless --image " + img + " --script " + dir / "s.txt" + " --uart-log " + dir / "u.log");
        EXPECT_EQ(res.status, 1) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
        const std::string rec = qvtest::mtools("mtype -i " + img + " ::errors.txt");
        EXPECT_EQ(rec.rfind(r.header, 0), 0u) << rec.substr(0, 200);
        EXPECT_NE(rec.find("\r\nBacktrace:\r\n"), std::string::npos);
        EXPECT_NE(rec.find("Done\r\n"), std::string::npos);
        // The record's bytes, sent without DMA, are on the UART log too.
        EXPECT_NE(read_file(dir / "u.log").find(" 0a 0a 5b "), std::string::npos);
        EXPECT_NE(read_file(dir / "u.log").find(" 44 6f 6e 65 0d 0a\n"), std::string::npos) << "Done";
    }
}

TEST(EmulatorDatalog, RecordsWhileTheSwitchIsOn) {
    if (!have_mtools()) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const std::string img = image_with(dir, "datalog.bin", std::string(4096, '\0'));
    std::string model = qvtest::mtools("mtype -i " + img + " ::models/model1.ini");
    const std::string off = "[datalog]\nswitch=None\nrate=1 sec\n";
    const size_t at = model.find(off);
    ASSERT_NE(at, std::string::npos) << model;
    model.replace(at, off.size(), "[datalog]\nswitch=GEAR1\nrate=1 sec\nsource=Timer1\n");
    write_file(dir / "model1.ini", model);
    qvtest::mtools("mcopy -o -i " + img + " " + dir / "model1.ini" + " ::models/model1.ini");
    write_file(dir / "s.txt", "1 switch GEAR 1\n4.5 switch GEAR 0\n");
    const qvtest::EmuRun res = run_emu("--headless --until 6 --image " + img + " --script " + dir / "s.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string log = qvtest::mtools("mtype -i " + img + " ::datalog.bin");
    ASSERT_EQ(log.size(), 4096u);
    EXPECT_EQ(log.substr(0, 4), std::string("\x05\xf7\x00\x01", 4)) << "header: rate 1 s, Timer1";
    size_t records = 0;
    for (size_t p = 16; p < log.size() && log[p] == '\xff'; p += 3) ++records;
    EXPECT_GE(records, 3u);
    EXPECT_LE(records, 4u);
    EXPECT_EQ(log.find_first_not_of('\0', 16 + 3 * records), std::string::npos);
}

}  // namespace
