// The module port's outputs of tazu-emu: the UART log and the VCD trace.
#include <gtest/gtest.h>

#include <regex>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

TEST(EmulatorModulePort, UartLogAndVcdAreWrittenAsTheRunGoes) {
    TempDir dir;
    write_file(dir / "s.txt", "0.3 log marker\n");
    const EmuRun r = run_emu("--headless --until 0.5 --script " + dir / "s.txt" + " --uart-log " + dir / "uart.log" +
                             " --vcd " + dir / "trace.vcd");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = read_file(dir / "uart.log");
    // Start-up sets the port to 115200 8N1 once; the marker follows.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("^# [0-9]+ rate=115200 bits=8 parity=N stop=1 duplex=full\n# 300000 log marker\n")))
        << log;
    const std::string vcd = read_file(dir / "trace.vcd");
    EXPECT_EQ(vcd.rfind("$timescale 1ns $end\n", 0), 0u) << vcd.substr(0, 200);
    EXPECT_NE(vcd.find("$var wire 1 ! PA9 $end"), std::string::npos);
    EXPECT_NE(vcd.find("$comment log marker $end"), std::string::npos);
    // The UART takes the pin at start-up: PA9 goes to its idle level.
    EXPECT_NE(vcd.find("\n1!\n"), std::string::npos);
}

}  // namespace
