// tazu-emu --arm on its own: the ARM image's start-up into the event loop,
// the CPU report, its fault path and the options it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>

#include "support/arm_build.h"
#include "support/emu_run.h"

namespace {

using qvtest::default_image_with;
using qvtest::EmuRun;
using qvtest::kArmVolume;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;

const std::string kElf = qvtest::kArmElf;
const std::string kFaultModule = QV_ARM_BUILD "/tests/target/modules/fault_arm.mod";

class ArmImage : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qvtest::have_arm_build()) GTEST_SKIP() << qvtest::kNoArmBuild;
    }
};

// A missing --image is made from the ARM build's default volume, whose
// module images the ARM image accepts: PPM pulses leave on PA9.
TEST_F(ArmImage, StartsIntoTheEventLoopAndReportsTheCpu) {
    TempDir dir;
    qvtest::write_file(dir / "s.txt", "0 stick LEFT_V -100\n");
    const EmuRun r = run_emu("--arm " + kElf + " --headless --until 1 --image " + dir / "new.img" + " --script " +
                             dir / "s.txt" + " --channels-log " + dir / "ch.log" + " --cpu-report");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("tazu-emu: power off at 1.1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << "every register start-up touches is modelled: " << r.out;
    // A mixer pass every 5 ms from 0.1 s on; on the part it takes tens of microseconds.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("EXTI1 \\(mixer\\) [0-9.]+ %, ([0-9]+) entries, ([0-9.]+) us")))
        << r.out;
    EXPECT_NEAR(std::stoi(m[1]), 200, 10);
    EXPECT_GT(std::stod(m[2]), 20.0);
    EXPECT_LT(std::stod(m[2]), 200.0);
    EXPECT_TRUE(std::regex_search(r.out, std::regex("asleep in WFI [5-9][0-9]\\.[0-9]+ %"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("TIM4 \\(protocol timer\\)"))) << r.out;
    // The stack's low-water mark: frames of the main loop and an interrupt on
    // top, within the linker script's reserve; a redraw is nested in it.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("stack: deepest ([0-9]+) bytes \\(reserve 2048 bytes"))) << r.out;
    EXPECT_GT(std::stoi(m[1]), 256);
    EXPECT_LT(std::stoi(m[1]), 2048);
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("stack: GUI_RefreshScreen ([0-9]+) bytes deep"))) << r.out;
    EXPECT_GT(std::stoi(m[1]), 128);
    const std::string ch = read_file(dir / "ch.log");
    EXPECT_NEAR(std::count(ch.begin(), ch.end(), '\n'), 200, 10);
}

// The core runs in exact instruction slices: the same run twice is the same
// trace, bit for bit, and the same volume afterwards.
TEST_F(ArmImage, RunsRepeatExactly) {
    TempDir dir;
    qvtest::write_file(dir / "s.txt", "0 stick LEFT_V -100\n0.5 stick RIGHT_H 30\n");
    std::string vcd[2], img[2];
    for (int i = 0; i < 2; ++i) {
        const std::string tag = std::to_string(i);
        ASSERT_TRUE(default_image_with(dir / (tag + ".img"), {}, kArmVolume));
        const EmuRun r = run_emu("--arm " + kElf + " --headless --until 0.8 --image " + dir / (tag + ".img") +
                                 " --script " + dir / "s.txt" + " --vcd " + dir / (tag + ".vcd"));
        ASSERT_EQ(r.status, 0) << r.out;
        vcd[i] = read_file(dir / (tag + ".vcd"));
        img[i] = read_file(dir / (tag + ".img"));
    }
    EXPECT_GT(vcd[0].size(), 1000u);
    EXPECT_TRUE(vcd[0] == vcd[1]) << "the traces differ";
    EXPECT_TRUE(img[0] == img[1]) << "the volumes differ";
}

TEST_F(ArmImage, AFaultInModuleCodeTakesTheHardFaultPath) {
    if (access(kFaultModule.c_str(), R_OK) != 0) GTEST_SKIP() << "no ARM fault module in the ARM build";
    TempDir dir;
    ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"protocol/PPM.mod", read_file(kFaultModule)}}, kArmVolume));
    qvtest::write_file(dir / "s.txt", "0 stick LEFT_V -100\n");
    const EmuRun r = run_emu("--arm " + kElf + " --headless --until 2 --image " + dir / "tazu.img" + " --script " +
                             dir / "s.txt");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("tazu-emu: firmware fault: bus fault \\(write to read-only memory at 0x00000010\\) at "
                          "0x2000[4-4][0-9a-f]{3} in the module area \\(at 0\\.[0-9]+ s\\)")))
        << r.out;
}

TEST_F(ArmImage, RefusedOptions) {
    const struct {
        const char* args;
        const char* message;
    } rows[] = {
        {"--cpu-report --headless --until 1", "--cpu-report needs --arm FIRMWARE.ELF"},
        {"--arm /nonexistent.elf --headless --until 1", "--arm: cannot read '/nonexistent.elf'"},
        {"--arm " QV_DEFAULT_IMAGE " --headless --until 1", "is not a 32-bit little-endian ARM ELF file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        const EmuRun r = run_emu(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
    }
}

}  // namespace
