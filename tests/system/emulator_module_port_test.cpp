// The module port's outputs of tazu-emu: the UART log and the VCD trace.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::last_channels;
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

// The falling edges of PA9 in a VCD trace from `from` ns on.
std::vector<long long> pa9_falls(const std::string& vcd, long long from) {
    std::vector<long long> falls;
    std::istringstream in(vcd);
    long long t = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('#', 0) == 0) t = std::stoll(line.substr(1));
        else if (line == "0!" && t >= from) falls.push_back(t);
    }
    return falls;
}

TEST(EmulatorModulePort, DefaultVolumeFliesModelOneOnPpmOnceTheThrottleIsLow) {
    TempDir dir;
    // The model's safety holds the protocol back until the throttle is down.
    write_file(dir / "s.txt", "0 stick LEFT_V -100\n");
    const EmuRun r = run_emu("--headless --until 1 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                             " --vcd " + dir / "trace.vcd");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<long long> falls = pa9_falls(read_file(dir / "trace.vcd"), 600000000);
    // A frame start: the gap after the final slot is the longest.
    size_t first = 1;
    while (first < falls.size() && falls[first] - falls[first - 1] < 5000000) ++first;
    ASSERT_LT(first + 7, falls.size()) << falls.size() << " falling edges";
    // Aileron, elevator, throttle, rudder, gear, knob: centre 1500 us, 500 us a full stick.
    const long long slots_us[] = {1500, 1500, 1000, 1500, 1000, 1500};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR((falls[first + i + 1] - falls[first + i]) / 1000, slots_us[i], 1) << "slot " << i;
    EXPECT_NEAR(falls[first + 7] - falls[first], 22500000, 1000);
}

// A servo sits at its centre on 1500 us: every PPM model the volume ships,
// made the current one, sends that for each channel the mixer leaves at 0 %.
TEST(EmulatorModulePort, EveryShippedPpmModelSends1500usAtCentre) {
    const std::string tx = qvtest::volume_file(QV_DEFAULT_IMAGE, "tx.ini");
    ASSERT_EQ(tx.rfind("current_model=1\n", 0), 0u) << tx.substr(0, 40);
    int tried = 0;
    for (int n = 1; n <= 10; ++n) {
        const std::string model = qvtest::volume_file(QV_DEFAULT_IMAGE, "models/model" + std::to_string(n) + ".ini");
        if (model.find("\nprotocol=PPM\n") == std::string::npos) continue;
        SCOPED_TRACE("model" + std::to_string(n));
        ++tried;
        TempDir dir;
        const std::string current = "current_model=" + std::to_string(n) + tx.substr(tx.find('\n'));
        ASSERT_TRUE(qvtest::default_image_with(dir / "tazu.img", {{"tx.ini", current}}));
        write_file(dir / "s.txt", "0 stick LEFT_V -100\n");  // for a throttle safety
        const EmuRun r = run_emu("--headless --until 1 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                                 " --vcd " + dir / "trace.vcd" + " --channels-log " + dir / "ch.log");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<long> channels = last_channels(read_file(dir / "ch.log"));
        const std::vector<long long> falls = pa9_falls(read_file(dir / "trace.vcd"), 600000000);
        size_t first = 1;
        while (first < falls.size() && falls[first] - falls[first - 1] < 3000000) ++first;
        int centred = 0;
        // The frame's slots up to the rest after its last pulse.
        for (size_t c = 0; c < channels.size() && first + c + 1 < falls.size(); ++c) {
            const long long slot_us = (falls[first + c + 1] - falls[first + c]) / 1000;
            if (slot_us >= 3000) break;
            if (channels[c] != 0) continue;
            ++centred;
            EXPECT_NEAR(slot_us, 1500, 1) << "channel " << c + 1;
        }
        EXPECT_GT(centred, 0);
    }
    EXPECT_GT(tried, 0) << "the volume ships a PPM model";
}

}  // namespace
