// The transmitter pages end to end through tazu-emu: taps in a script, the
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

TEST(EmulatorPages, StickModeSetOnTheConfigurationPageLandsInTxIni) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const PageRun r = run_script(dir, std::string(kToTxMenu) + "+0.3 tap ENTER\n+0.3 tap RIGHT\n+0.3 screen\n");
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_NE(r.screen.find("Stick mode   [Mode 3  ]"), std::string::npos) << r.screen;
    const std::string tx = volume_file(r.image, "tx.ini");
    EXPECT_NE(tx.find("mode=3\n"), std::string::npos) << tx;
}

TEST(EmulatorPages, RangeTestWithAWiredProtocolIsRefusedAndChangesNothing) {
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

}  // namespace
