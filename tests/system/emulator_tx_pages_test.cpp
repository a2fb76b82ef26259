// The transmitter and standard mixer pages end to end through tazu-emu: taps in a script, the
// screen dumps and the files the firmware saved at power-off.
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

// Main page, ENTER: the main menu; its second row is the transmitter menu.
constexpr const char* kToTxMenu = "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n";

struct PageRun {
    EmuRun run;
    std::string screen;
    std::string image;
};

PageRun run_script(const TempDir& dir, const std::string& script) {
    PageRun r;
    r.image = dir / "tazu.img";
    EXPECT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + r.image).c_str()), 0);
    write_file(dir / "run.txt", script);
    r.run = run_emu("--headless --until 10 --image " + r.image + " --script " + dir / "run.txt" + " --screen " +
                    dir / "screen.txt");
    r.screen = read_file(dir / "screen.txt");
    return r;
}

TEST(EmulatorTxPages, StickModeSetOnTheConfigurationPageLandsInTxIni) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const PageRun r = run_script(dir, std::string(kToTxMenu) + "+0.3 tap ENTER\n+0.3 tap RIGHT\n+0.3 screen\n");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_NE(r.screen.find("Stick mode   [Mode 3  ]"), std::string::npos) << r.screen;
    const std::string tx = volume_file(r.image, "tx.ini");
    EXPECT_NE(tx.find("mode=3\n"), std::string::npos) << tx;
}

TEST(EmulatorTxPages, RangeTestWithAWiredProtocolIsRefusedAndChangesNothing) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const std::string before = volume_file(std::string(QV_DEFAULT_IMAGE), "models/model1.ini");
    const PageRun r = run_script(dir, std::string(kToTxMenu) +
                                          "+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap ENTER\n"
                                          "+0.3 tap ENTER\n+0.3 screen\n");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_NE(r.screen.find("Range Test"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("No range test possible."), std::string::npos) << r.screen;
    EXPECT_EQ(volume_file(r.image, "models/model1.ini"), before);
}

// The shipped helicopter template as model 1, a standard model on PPM.
void put_heli_model(const std::string& image, const TempDir& dir) {
    std::string heli = volume_file(image, "template/heli_std.ini");
    heli.replace(heli.find("template=Heli standard"), 22, "name=Heli");
    heli.insert(heli.find("type=heli\n") + 10, "[radio]\nprotocol=PPM\nnum_channels=8\n");
    write_file(dir / "model1.ini", heli);
    const std::string put = "MTOOLS_SKIP_CHECK=1 mcopy -o -i " + image + " " + dir / "model1.ini" + " ::models/";
    ASSERT_EQ(std::system(put.c_str()), 0);
}

TEST(EmulatorTxPages, StandardReverseFlipsChannel3AndIsSaved) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const std::string image = dir / "tazu.img";
    ASSERT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + image).c_str()), 0);
    put_heli_model(image, dir);
    // Main menu, model menu, its second row (Reverse), then Ch3.
    write_file(dir / "run.txt",
               "4 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n"
               "+0.3 log before\n+0.3 tap RIGHT\n+0.5 log after\n+0.3 screen\n");
    const EmuRun r = run_emu("--headless --until 8 --image " + image + " --script " + dir / "run.txt" +
                             " --screen " + dir / "screen.txt" + " --channels-log " + dir / "ch.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("3-THR    [Reversed  ]"), std::string::npos) << screen;
    const std::string model = volume_file(image, "models/model1.ini");
    const size_t ch3 = model.find("[channel3]");
    ASSERT_NE(ch3, std::string::npos) << model;
    EXPECT_NE(model.find("reverse=1", ch3), std::string::npos) << model;
    EXPECT_LT(model.find("reverse=1", ch3), model.find("[", ch3 + 1)) << model;
    // Ch3, the throttle, on the line after each mark: low, then high.
    const std::string log = read_file(dir / "ch.log");
    auto ch3_after = [&](const char* mark) {
        const size_t at = log.find(mark);
        const size_t line = log.find('\n', at) + 1;
        const std::string l = log.substr(line, log.find('\n', line) - line);
        size_t p = l.find(',');
        for (int i = 0; i < 2; ++i) p = l.find(',', p + 1);
        return std::stoi(l.substr(p + 1));
    };
    EXPECT_LT(ch3_after("log before"), -5000);
    EXPECT_GT(ch3_after("log after"), 5000);
}

TEST(EmulatorTxPages, CancelledCalibrationLeavesTxIniAsItWas) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const std::string before = volume_file(std::string(QV_DEFAULT_IMAGE), "tx.ini");
    const PageRun r = run_script(dir, std::string(kToTxMenu) +
                                          "+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.5 screen\n"
                                          "+0.3 stick RIGHT_H 100\n+0.3 tap EXIT\n+0.5 screen\n");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_NE(r.screen.find("Center all"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Configure"), std::string::npos) << r.screen;
    EXPECT_EQ(volume_file(r.image, "tx.ini"), before);
}

}  // namespace
