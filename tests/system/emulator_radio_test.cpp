// tazu-emu's radios: the packets on air, a simulated receiver that keeps its
// bound state in a file, and the script actions that drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::default_image_with;
using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// Eight channels are sent, but the mixer feeds only Ch1, from the AIL input. A stick move
// therefore shows in the first value a receiver reports, while the second has nothing to move it.
const char* const kRedpineModel =
    "name=Redpine\n[radio]\nprotocol=Redpine\nnum_channels=8\ntx_power=100mW\n"
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n";

// One CC2500 packet from a radio log, with its time in microseconds, its channel number and its
// bytes in the order logged.
struct AirLine {
    long long us;
    int ch;
    std::vector<int> bytes;
};

// Parses a --radio-log into its CC2500 packets, in log order. Lines of another form, such as '#'
// notes or another chip's packets, are skipped without an error, so callers check the count
// themselves.
std::vector<AirLine> packets(const std::string& log) {
    std::vector<AirLine> out;
    std::istringstream in(log);
    // The outer group takes the whole run of bytes, because a repeated group keeps only its last
    // repetition. The power field has to be there for a line to match, but it is not kept.
    static const std::regex line("^([0-9]+) CC2500 ch=([0-9]+) pwr=([0-9a-f]{2})((?: [0-9a-f]{2})+)$");
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        AirLine a{std::stoll(m[1]), std::stoi(m[2]), {}};
        std::istringstream bytes(m[4]);
        // Channel numbers are decimal and bytes are hex: " 0a 14" becomes 10 and 20.
        for (std::string b; bytes >> b;) a.bytes.push_back(std::stoi(b, nullptr, 16));
        out.push_back(a);
    }
    return out;
}

// The receiver's state as the transmitter's data packets reveal it: the
// id, and the channels of 49 packets in a row from hop 0.
std::string state_from(const std::vector<AirLine>& air) {
    // Needs at least 49 packets, the first with three bytes or more; neither is checked here. The
    // id stands low byte first in the packet, so bytes 0a 34 12 give "1234". Four digits and the
    // terminator fit the buffer.
    char id[8];
    std::snprintf(id, sizeof id, "%02x%02x", air[0].bytes[2], air[0].bytes[1]);
    std::string s = std::string("redpine id=") + id + " hops=";
    for (int i = 0; i < 49; ++i) s += (i ? "," : "") + std::to_string(air[i].ch);
    return s;
}

// Each test gets its own directory and an image whose model 1 is the Redpine model. Runs within
// one test share that image, so a later run starts from the volume the earlier one left.
class EmulatorRadio : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without its image.
    void SetUp() override { ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"models/model1.ini", kRedpineModel}})); }
    EmuRun run(const std::string& args) { return run_emu("--headless --image " + dir / "tazu.img" + " " + args); }
    TempDir dir;
};

TEST_F(EmulatorRadio, RedpinePacketsOnAirEveryTwoMilliseconds) {
    const EmuRun r = run("--until 1 --radio-log " + dir / "radio.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = read_file(dir / "radio.log");
    // Looks for '#' at the start of any line but the first, so a note opening the log is accepted.
    EXPECT_EQ(log.find("\n#"), std::string::npos) << "no chip warnings:\n" << log.substr(0, 2000);
    const std::vector<AirLine> air = packets(log);
    // Stops the test before air[0] is read from an empty list.
    ASSERT_GT(air.size(), 200u) << log.substr(0, 500);
    // The spacing must be exact: one packet missing from the log would show as a step of 4000.
    for (size_t i = 1; i < air.size(); ++i) ASSERT_EQ(air[i].us - air[i - 1].us, 2000) << i;
    EXPECT_EQ(air[0].bytes.size(), 11u);
    // 0x0a is 10, the number of bytes after this one in the 11-byte packet.
    EXPECT_EQ(air[0].bytes[0], 0x0a);
    EXPECT_EQ(air[0].bytes[10], 20) << "the default fast loop time";
}

TEST_F(EmulatorRadio, BoundReceiverFollowsAndKeepsItsStateAcrossRuns) {
    // The first run has no receiver. It only records the packets from which the bound state is
    // built, so the second run can follow only if the transmitter repeats the same id and hops.
    ASSERT_EQ(run("--until 0.5 --radio-log " + dir / "radio.log").status, 0);
    const std::string state = state_from(packets(read_file(dir / "radio.log")));
    write_file(dir / "rx.state", state + "\n");
    // The stick moves before the loss starts, so the full deflection can arrive over a clean link.
    // Packets are then dropped at 30 percent from 0.8 s to 1.0 s.
    write_file(dir / "s.txt", "0.6 stick RIGHT_H 100\n0.8 air loss 30\n1.0 air loss 0\n");
    const EmuRun r = run("--until 1.5 --receiver redpine --receiver-state " + dir / "rx.state" + " --script " +
                         dir / "s.txt" + " --rx-log " + dir / "rx.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rx = read_file(dir / "rx.log");
    // 1774 is the deflected first channel, 750 above the 1024 at which the unmixed second one
    // stays.
    EXPECT_TRUE(std::regex_search(rx, std::regex("\n[0-9]+ redpine data hop=[0-9]+ c=1774,1024,")))
        << rx.substr(0, 1000);
    // Times are in microseconds and the newline anchors the first digit, so this matches 800000 to
    // 999999, the span of the loss.
    EXPECT_TRUE(std::regex_search(rx, std::regex("\n(8|9)[0-9]{5} redpine lost hop=")));
    // Covers 1100000 to 1499999. The first 0.1 s after the loss ends is left out, as time for the
    // receiver to catch up.
    EXPECT_FALSE(std::regex_search(rx, std::regex("\n1[1-4][0-9]{5} redpine lost"))) << "recovered after the loss";
    EXPECT_EQ(read_file(dir / "rx.state"), state + "\n");
}

TEST(EmulatorPropel, ReceiverBindsAndHearsTheData) {
    TempDir dir;
    ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"models/model1.ini", "name=Propel\n[radio]\nprotocol=Propel\n"}}));
    // The state file does not exist yet, so the receiver has to bind first and then create it.
    const EmuRun r = run_emu("--headless --image " + dir / "tazu.img" + " --until 1.5 --receiver propel --receiver-state " +
                             dir / "rx.state" + " --rx-log " + dir / "rx.log" + " --radio-log " + dir / "radio.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rx = read_file(dir / "rx.log");
    EXPECT_TRUE(std::regex_search(rx, std::regex("^[0-9]+ propel bind tx=[0-9a-f]{8}\n"))) << rx.substr(0, 500);
    EXPECT_TRUE(std::regex_search(rx, std::regex("\n[0-9]+ propel bound id=1a2b3c4d tx=[0-9a-f]{8}\n")));
    EXPECT_TRUE(std::regex_search(rx, std::regex("\n[0-9]+ propel data hop=[0-3] c=127,127,127,127,")));
    // The file holds the id in the opposite byte order to the log: 1a2b3c4d there is 4d3c2b1a
    // here.
    EXPECT_TRUE(std::regex_search(read_file(dir / "rx.state"), std::regex("^propel id=4d3c2b1a tx=[0-9a-f]{8}\n$")));
    const std::string radio = read_file(dir / "radio.log");
    EXPECT_NE(radio.find(" NRF24L01 ch=35 pwr=03 d0 "), std::string::npos) << radio.substr(0, 300);
    EXPECT_EQ(radio.find("\n#"), std::string::npos) << "no chip warnings";
}

// The receiver's values reach the telemetry store (RSSI id 1, the voltages
// ids 2 and 3), and the telemetry log shows each write: when first marked
// (again after the main loop's sweep clears the marks) and when it changes.
TEST(EmulatorRadiolink, ReceiverAnswersWithTheScriptedTelemetry) {
    TempDir dir;
    ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"models/model1.ini", "name=Radiolink\n[radio]\nprotocol=Radiolink\n"}}));
    // The second action changes rssi and volt1 but repeats volt2, so the log can show that an
    // unchanged value is left out.
    write_file(dir / "s.txt", "0.5 receiver telemetry rssi=90 volt1=60 volt2=120\n3 receiver telemetry rssi=40 volt1=61 volt2=120\n");
    const EmuRun r = run_emu("--headless --image " + dir / "tazu.img" + " --until 6 --receiver radiolink --script " +
                             dir / "s.txt" + " --rx-log " + dir / "rx.log" + " --telemetry-log " + dir / "telem.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string rx = read_file(dir / "rx.log");
    EXPECT_TRUE(std::regex_search(rx, std::regex("(^|\n)[0-9]+ radiolink bound id=[0-9a-f]{8}\n"))) << rx.substr(0, 500);
    EXPECT_TRUE(std::regex_search(rx, std::regex("\n[0-9]+ radiolink data hop=[0-9]+ c=(1023,){15}1023\n")));
    EXPECT_NE(rx.find(" radiolink reply rssi=90 volt1=60 volt2=120\n"), std::string::npos);

    const std::string telem = read_file(dir / "telem.log");
    std::smatch first, changed;
    // Id 2 holds twice volt1, so 60 is logged as 120, while volt2 is stored as sent. Other values
    // may follow on the same line.
    ASSERT_TRUE(std::regex_search(telem, first, std::regex("(^|\n)([0-9]+) 1=90 2=120 3=120( [0-9]+=-?[0-9]+)*\n")))
        << telem;
    // 61 doubled is 122. The line must end there, since id 3 is still 120 and its mark still
    // stands.
    ASSERT_TRUE(std::regex_search(telem, changed, std::regex("\n([0-9]+) 1=40 2=122\n"))) << telem;
    // The two times must lie on either side of the second script action, at 3 s.
    EXPECT_LT(std::stoll(first[2]), 3000000);
    EXPECT_GT(std::stoll(changed[1]), 3000000);
    // Each reply rewrites RSSI; while its mark stands an unchanged value is no new line.
    EXPECT_EQ(telem.find(" 1=90 ", first.position() + first.length()), std::string::npos) << telem;
}

// A volume whose hardware.ini wires a chip to the module switch gets the
// switch fitted and the chip behind it: the start-up probe finds the chip
// and its protocol runs. Without the switch's own select the line is
// unreachable and the probe reports the chip missing.
TEST(EmulatorModuleSwitch, StartUpProbeFindsTheChipsWiredBehindIt) {
    // Exactly one of chip and dialog is set in each row, and chip selects the branch below. The
    // first two rows also spell the keys and the pin differently, with dash or underscore and A8
    // or a8, and both must work.
    struct Row {
        const char* name;
        const char* protocol;
        const char* wiring;
        const char* chip;  // its packets on air; null when the probe must miss it
        const char* dialog;
    } rows[] = {
        {"CC2500 on switch output 3", "Redpine", "enable-multimod=A8\nenable-cc2500=S3\n", " CC2500 ch=", nullptr},
        {"NRF24L01 on output 2, its chip enable on output 1", "Propel", "enable-multimod=a8\nenable_nrf24l01=S102\n",
         " NRF24L01 ch=", nullptr},
        {"switch-wired CC2500 without the switch", "Redpine", "enable-cc2500=S3\n", nullptr, "Missing Modules:  CC2500"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string model = std::string("name=M\n[radio]\nprotocol=") + row.protocol + "\n";
        ASSERT_TRUE(default_image_with(dir / "tazu.img", {{"models/model1.ini", model},
                                                          {"hardware.ini", std::string("[modules]\n") + row.wiring}}));
        const EmuRun r = run_emu("--headless --image " + dir / "tazu.img" + " --until 0.6 --radio-log " + dir / "radio.log");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string radio = read_file(dir / "radio.log");
        // Stricter than the Redpine test: no '#' may appear anywhere, not even on the first line.
        EXPECT_EQ(radio.find("#"), std::string::npos) << "no chip warnings:\n" << radio.substr(0, 1000);
        if (row.chip) {
            EXPECT_EQ(r.out.find("Missing Modules"), std::string::npos) << r.out;
            EXPECT_GT(std::count(radio.begin(), radio.end(), '\n'), 50) << radio.substr(0, 300);
            EXPECT_NE(radio.find(row.chip), std::string::npos) << radio.substr(0, 300);
        } else {
            EXPECT_NE(r.out.find(row.dialog), std::string::npos) << r.out;
            // A chip the probe missed must send nothing at all, so even a single packet fails the
            // row.
            EXPECT_EQ(radio, "");
        }
    }
}

TEST_F(EmulatorRadio, BadReceiverInputsAreRefused) {
    struct Row {
        const char* name;
        std::string args;
        std::string script;
        // 2 for a refused option or script action, 1 for a state file that cannot be used.
        int status;
        const char* message;
    } rows[] = {
        {"unknown receiver", "--receiver frsky", "", 2, "--receiver must be redpine[:fast|:slow], radiolink"},
        {"telemetry from a receiver that sends none", "--receiver propel", "0.1 receiver telemetry rssi=3\n", 2,
         "telemetry needs --receiver radiolink"},
        {"telemetry value out of range", "--receiver radiolink", "0.1 receiver telemetry rssi=200\n", 2, "rssi"},
        {"receiver action without one", "", "0.1 receiver bind\n", 2, "needs a --receiver"},
        {"bad air action", "", "0.1 air gain 3\n", 2, "needs loss PERCENT"},
        {"loss above 100", "", "0.1 air loss 120\n", 2, "loss percentage"},
        {"unusable state", "--receiver redpine --receiver-state " + dir / "bad.state", "", 1,
         "holds no redpine receiver state"},
    };
    // Written once, because the last row only names its path; the script file is rewritten for
    // each row.
    write_file(dir / "bad.state", "redpine id=zz hops=1,2\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file(dir / "s.txt", r.script);
        // The blank inside "s.txt " separates the path from the row's arguments. Script actions at
        // 0.1 s fall within the 0.3 s run.
        const EmuRun res = run("--until 0.3 --script " + dir / "s.txt " + r.args);
        EXPECT_EQ(res.status, r.status) << res.out;
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out;
    }
}

}  // namespace
