// A fault in module code as a user meets it in tazu-emu: the firmware's
// hard-fault path runs, and the emulator exits 1 naming the fault and where
// the code lay, with the outputs written up to then.
#include <gtest/gtest.h>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::TempDir;

TEST(EmulatorFault, BadModuleCodeExitsOneNamingTheFaultAndTheModuleArea) {
    TempDir dir;
    ASSERT_TRUE(qvtest::default_image_with(dir / "tazu.img", {{"protocol/PPM.mod", read_file(QV_FAULT_MODULE)}}));
    qvtest::write_file(dir / "s.txt", "0 stick LEFT_V -100\n");  // past the model's throttle safety
    const EmuRun r = qvtest::run_emu("--headless --until 1 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                                     " --channels-log " + dir / "ch.log");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tazu-emu: firmware fault: SIGSEGV (invalid memory access at 0x00000010) at 0x2000"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" in the module area (at 0."), std::string::npos) << r.out;
    EXPECT_NE(read_file(dir / "ch.log").find('\n'), std::string::npos) << "the mixer passes before the fault";
}

}  // namespace
