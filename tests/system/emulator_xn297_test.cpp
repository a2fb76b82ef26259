// The XN297 dump end to end through tazu-emu, over the stand-in module image
// (tests/protocol/xn297dump_module.cpp) put on a copy of the default volume:
// the page shows the toy's packets, the log file holds them, and the volume
// stays sound.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;
using qvtest::write_file;

TEST(EmulatorXn297, ManualRecordingShowsAndLogsTheToysPackets) {
    if (std::system("command -v mtype >/dev/null 2>&1 && command -v fsck.fat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mtools or dosfstools is not installed";
    TempDir dir;
    const std::string img = dir / "tazu.img";
    std::string model = volume_file(QV_DEFAULT_IMAGE, "models/model1.ini");
    const size_t at = model.find("protocol=PPM\n");
    ASSERT_NE(at, std::string::npos) << model;
    model.replace(at, 12, "protocol=XN297Dump");
    ASSERT_TRUE(qvtest::default_image_with(img, {{"protocol/XN297Dum.mod", read_file(QV_XN297_MODULE)},
                                                 {"datalog.bin", std::string(8192, '\0')},
                                                 {"models/model1.ini", model}}));
    // Main menu, transmitter menu, its fifth row; Man, record for 1.5 s, stop.
    write_file(dir / "run.txt",
               "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap DOWN\n"
               "+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap RIGHT\n+0.3 tap ENTER\n+1.5 screen\n+0.1 tap ENTER\n"
               "+0.3 tap EXIT\n");
    const EmuRun r = run_emu("--headless --until 9 --image " + img + " --script " + dir / "run.txt" + " --screen " +
                             dir / "screen.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("XN297 Dump"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Recording packets..."), std::string::npos) << screen;
    // The toy's packet: byte i is i * 0x11 plus its content counter.
    const std::string log = volume_file(img, "datalog.bin");
    ASSERT_EQ(log.size(), 8192u);
    std::istringstream in(log.substr(0, log.find('\0')));
    int lines = 0;
    std::string shown;
    for (std::string l; std::getline(in, l); ++lines) {
        SCOPED_TRACE(l);
        const std::string hex = l.substr(l.find(' ') + 1);
        ASSERT_EQ(hex.size(), 64u) << "32 bytes, the page's length";
        const unsigned k = std::stoul(hex.substr(0, 2), nullptr, 16);
        char second[3];
        snprintf(second, sizeof second, "%02X", (0x11 + k) & 0xff);
        EXPECT_EQ(hex.substr(2, 2), second);
        char row[32];
        snprintf(row, sizeof row, "%02X %02X %02X", k, (0x11 + k) & 0xff, (0x22 + k) & 0xff);
        if (screen.find(row) != std::string::npos) shown = row;
    }
    EXPECT_FALSE(shown.empty()) << "the page showed a packet the log holds: " << screen;
    EXPECT_GE(lines, 5);
    EXPECT_LE(lines, 8);
    EXPECT_EQ(std::system(("fsck.fat -n '" + img + "' >/dev/null 2>&1").c_str()), 0)
        << qvtest::command_output("fsck.fat -n '" + img + "' 2>&1");
}

}  // namespace
