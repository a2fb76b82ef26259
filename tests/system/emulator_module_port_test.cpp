// The module port's outputs of tazu-emu: the UART log and the VCD trace.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "support/emu_run.h"
#include "support/vcd_trace.h"

namespace {

using qvtest::EmuRun;
using qvtest::last_channels;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::VcdTrace;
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
    const VcdTrace trace(vcd);
    for (const VcdTrace::Change& c : trace.changes("PA9"))
        if (!c.level && c.t >= from) falls.push_back(c.t);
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

// The transfers of one DMA frame each in a --uart-log: time (us) and bytes.
std::vector<std::pair<long long, std::vector<unsigned>>> logged_frames(const std::string& log) {
    std::vector<std::pair<long long, std::vector<unsigned>>> frames;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        long long t;
        words >> t;
        std::vector<unsigned> bytes;
        for (unsigned b; words >> std::hex >> b;) bytes.push_back(b);
        frames.push_back({t, bytes});
    }
    return frames;
}

TEST(EmulatorModulePort, VcdShowsEverySbusCharacterBitByBit) {
    TempDir dir;
    const std::string img = dir / "tazu.img";
    // Model 1 on SBUS instead of PPM.
    std::string model = qvtest::volume_file(QV_DEFAULT_IMAGE, "models/model1.ini");
    const size_t at = model.find("\nprotocol=PPM\n");
    ASSERT_NE(at, std::string::npos) << model.substr(0, 100);
    model.replace(at, 14, "\nprotocol=SBUS\n");
    ASSERT_TRUE(qvtest::default_image_with(img, {{"models/model1.ini", model}}));
    write_file(dir / "s.txt", "0 stick LEFT_V -100\n");
    const EmuRun r = run_emu("--headless --until 0.5 --image " + img + " --script " + dir / "s.txt" + " --vcd " +
                             dir / "trace.vcd" + " --uart-log " + dir / "uart.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const VcdTrace trace(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(trace.ok()) << "time never goes backwards";
    const auto frames = logged_frames(read_file(dir / "uart.log"));
    ASSERT_GT(frames.size(), 10u);
    // 100000 bit/s, 8 data bits, even parity, 2 stop bits: every byte the log
    // shows is on the pin, each frame's characters back to back.
    const auto chars = trace.uart("PA9", 0, 10000, 8, 'E', 2);
    size_t c = 0;
    for (const auto& [t_us, bytes] : frames) {
        ASSERT_LE(c + bytes.size(), chars.size());
        EXPECT_EQ(chars[c].start / 1000, t_us);
        for (size_t i = 0; i < bytes.size(); ++i, ++c) {
            EXPECT_EQ(chars[c].data, bytes[i]) << "frame at " << t_us << " us, byte " << i;
            EXPECT_TRUE(chars[c].parity_ok && chars[c].stop_ok) << "frame at " << t_us << " us, byte " << i;
            if (i) EXPECT_EQ(chars[c].start - chars[c - 1].start, 120000);
        }
    }
    EXPECT_LT(chars.size() - c, 25u) << "at most the frame the power-off cut";
}

TEST(EmulatorModulePort, VcdShowsTheSpiBytesOfTheFlashAndTheDisplay) {
    TempDir dir;
    const EmuRun r = run_emu("--headless --until 0.3 --vcd " + dir / "trace.vcd");
    ASSERT_EQ(r.status, 0) << r.out;
    const VcdTrace trace(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(trace.ok());
    // The flash driver's first words: the JEDEC id of the default chip.
    const auto flash = trace.spi("PA5", "PA7", "PA6", "PB2");
    ASSERT_FALSE(flash.empty());
    ASSERT_EQ(flash[0].size(), 4u);
    EXPECT_EQ(flash[0][0].first, 0x9f);
    EXPECT_EQ(flash[0][1].second, 0xef);
    EXPECT_EQ(flash[0][2].second, 0x40);
    EXPECT_EQ(flash[0][3].second, 0x17);
    // The display chip's set-up commands, one select cycle each.
    const auto display = trace.spi("PA5", "PA7", "PA6", "PB0");
    const std::vector<std::vector<unsigned>> init = {{0x00}, {0x1e}, {0x22}, {0x32}, {0x49},
                                                     {0x52}, {0x90, 0x07}, {0xb0, 0x00}, {0x45}, {0x80, 0xc4}};
    ASSERT_GE(display.size(), init.size());
    for (size_t i = 0; i < init.size(); ++i) {
        std::vector<unsigned> sent;
        for (const auto& [mosi, miso] : display[i]) sent.push_back(mosi);
        EXPECT_EQ(sent, init[i]) << "command " << i;
    }
}

}  // namespace
