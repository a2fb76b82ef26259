// The XN297 dump end to end through tazu-emu, over the stand-in module image
// put on a copy of the default volume: the page shows the toy's packets, the
// log file holds them, and the volume stays sound.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"
#include "support/xn297_flow.h"

namespace {

using qvtest::TempDir;

TEST(EmulatorXn297, ManualRecordingShowsAndLogsTheToysPackets) {
    if (std::system("command -v mtype >/dev/null 2>&1 && command -v fsck.fat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mtools or dosfstools is not installed";
    TempDir dir;
    const std::string img = dir / "tazu.img";
    ASSERT_TRUE(qvtest::default_image_with(img, qvtest::xn297_files(QV_DEFAULT_IMAGE, QV_XN297_MODULE)));
    qvtest::write_file(dir / "run.txt", qvtest::kXn297Script);
    const qvtest::EmuRun r = qvtest::run_emu("--headless --until 9 --image " + img + " --script " + dir / "run.txt" +
                                             " --screen " + dir / "screen.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = qvtest::read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("XN297 Dump"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Recording packets..."), std::string::npos) << screen;
    const std::string log = qvtest::volume_file(img, "datalog.bin");
    EXPECT_EQ(log.size(), qvtest::kXn297LogBytes);
    const auto lines = qvtest::dump_lines(log);
    EXPECT_GE(lines.size(), 5u);
    EXPECT_LE(lines.size(), 8u);
    // The toy's packet: byte i is i * 0x11 plus its content counter.
    std::string shown;
    for (const qvtest::DumpLine& l : lines) {
        SCOPED_TRACE(l.hex);
        ASSERT_EQ(l.hex.size(), 64u) << "32 bytes, the page's length";
        const unsigned k = std::stoul(l.hex.substr(0, 2), nullptr, 16);
        char row[16];
        snprintf(row, sizeof row, "%02X%02X%02X", k, (0x11 + k) & 0xff, (0x22 + k) & 0xff);
        EXPECT_EQ(l.hex.substr(0, 6), row);
        snprintf(row, sizeof row, "%02X %02X %02X", k, (0x11 + k) & 0xff, (0x22 + k) & 0xff);
        if (screen.find(row) != std::string::npos) shown = row;
    }
    EXPECT_FALSE(shown.empty()) << "the page showed a packet the log holds: " << screen;
    EXPECT_EQ(std::system(("fsck.fat -n '" + img + "' >/dev/null 2>&1").c_str()), 0)
        << qvtest::command_output("fsck.fat -n '" + img + "' 2>&1");
}

}  // namespace
