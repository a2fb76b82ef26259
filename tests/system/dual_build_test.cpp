// The same volume and script on both builds: the host build linked into
// tazu-emu and the ARM image on the emulated Cortex-M3 (--arm). What leaves
// the board must agree: channel values pass for pass, frame contents, pulse
// widths, saved files, screens. Timings agree only within a tolerance, since
// on the ARM run the CPU's own time counts (start-up is some 15 ms later).
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/arm_build.h"
#include "support/emu_run.h"
#include "support/vcd_trace.h"
#include "support/xn297_flow.h"

namespace {

using qvtest::default_image_with;
using qvtest::EmuRun;
using qvtest::kArmElf;
using qvtest::kArmVolume;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;
using qvtest::write_file;
constexpr long long kToleranceUs = 5000;     // start-up's CPU time
constexpr long long kLongestFrameUs = 14000;  // SBUS and SUMD by default: a pass a frame
// A trainer frame whose edges the part's CPU time puts a timer tick late
// reads 1 us off; the next frame is exact.
constexpr long long kTrainerFrameUs = 22500;

enum Build { Host, Arm };
const char* name(Build b) { return b == Host ? "host" : "arm"; }

class DualBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!qvtest::have_arm_build()) GTEST_SKIP() << qvtest::kNoArmBuild;
        if (std::system("command -v mcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    }
    static std::string volume(Build b) { return b == Host ? std::string(QV_DEFAULT_IMAGE) : kArmVolume; }
    // A run of `b` in `dir`, on tazu.img made from its build's default volume and `files`.
    static EmuRun run(Build b, const TempDir& dir, const std::string& args,
                      const std::vector<std::pair<std::string, std::string>>& files = {}) {
        const std::string img = dir / (std::string(name(b)) + ".img");
        EXPECT_TRUE(default_image_with(img, files, volume(b)));
        return run_emu((b == Arm ? "--arm " + kArmElf + " " : std::string()) + "--headless --image " + img + " " + args);
    }
    static void expect_ppm_then_crsf(const TempDir& dir, const std::string& script, double until, long long change_ns);
};

// Stretches of equal values: each value, the time it first appeared, how often.
struct Stretch {
    std::string value;
    long long first_us;
    int count;
};
std::vector<Stretch> runs(const std::vector<std::pair<long long, std::string>>& seq) {
    std::vector<Stretch> out;
    for (const auto& [t, v] : seq) {
        if (!out.empty() && out.back().value == v) ++out.back().count;
        else out.push_back({v, t, 1});
    }
    return out;
}

// The lines of a log that start with a time in microseconds: (time, the
// rest after `sep`). --channels-log: the 16 values of a mixer pass, ','; --uart-log:
// the bytes of a DMA transfer, ' '.
std::vector<std::pair<long long, std::string>> timed_lines(const std::string& log, char sep) {
    std::vector<std::pair<long long, std::string>> seq;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t at = line.find(sep);
        seq.emplace_back(std::stoll(line.substr(0, at)), line.substr(at + 1));
    }
    return seq;
}

// A value held for a few passes or frames only was caught mid-change (a
// mixer pass while the ADC ring refills, a frame built during a stick step, a
// trainer frame whose edge the part's own CPU time put a timer tick late);
// where a change falls in the cycle depends on timing, so those are left out.
// Every steady value of the scenarios lasts far longer.
constexpr int kSteadyCount = 5;
std::vector<Stretch> steady(const std::vector<Stretch>& r) {
    std::vector<Stretch> out;
    for (const Stretch& x : r)
        if (x.count >= kSteadyCount) out.push_back(x);
    return out;
}

// The same steady values in the same order, each first seen at about the
// same time (the first at start-up, which the CPU's time delays).
void expect_same(const std::vector<Stretch>& host, const std::vector<Stretch>& arm, long long tolerance_us) {
    const std::vector<Stretch> h = steady(host), a = steady(arm);
    ASSERT_FALSE(h.empty()) << "nothing to compare: no steady value in the host's log";
    ASSERT_EQ(h.size(), a.size());
    for (size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i].value, a[i].value) << "change " << i;
        if (i > 0) {
            EXPECT_NEAR(h[i].first_us, a[i].first_us, tolerance_us) << "change " << i;
        }
    }
}

// A --screen file without its "@ TIME" lines: the dumps' times differ
// between the builds.
std::string screens_without_times(const std::string& dumps) {
    std::string out;
    std::istringstream in(dumps);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("@ ", 0) != 0) out += line + "\n";
    return out;
}

// The slot widths (rising edge to rising edge, us) of the last whole PPM frame on PA9.
std::vector<long long> last_ppm_frame(const std::string& vcd) {
    std::vector<long long> rises;
    const qvtest::VcdTrace trace(vcd);
    for (const qvtest::VcdTrace::Change& c : trace.changes("PA9"))
        if (c.level) rises.push_back(c.t);
    std::vector<long long> slots, frame;
    for (size_t i = 1; i < rises.size(); ++i) {
        const long long us = (rises[i] - rises[i - 1]) / 1000;
        if (us > 3000) {  // the rest that ends a frame
            if (!slots.empty()) frame = slots;
            slots.clear();
        } else {
            slots.push_back(us);
        }
    }
    return frame;
}

// A trace up to its first time stamp at or after `ns`, found by bisection:
// the UART's bits make a trace of a few seconds tens of megabytes.
std::string vcd_before(const std::string& vcd, long long ns) {
    const auto stamp_from = [&](size_t pos) { return vcd.find("\n#", pos); };
    size_t lo = 0, hi = vcd.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const size_t at = stamp_from(mid);
        if (at == std::string::npos || std::stoll(vcd.substr(at + 2, 20)) >= ns) hi = mid;
        else lo = mid + 1;
    }
    const size_t at = stamp_from(lo);
    return vcd.substr(0, at == std::string::npos ? vcd.size() : at + 1);
}

const char kScript[] =
    "0 stick LEFT_V -100\n"
    "0.4 stick RIGHT_H 50\n"
    "0.65 stick RIGHT_V -40\n"
    "0.9 switch GEAR 1\n";

std::string wired_model(const std::string& protocol) {
    return "name=Dual\n[radio]\nprotocol=" + protocol +
           "\nnum_channels=8\n"
           "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
           "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
           "[channel5]\ntemplate=simple\n[mixer]\nsrc=GEAR\ndest=Ch5\n";
}

TEST_F(DualBuild, SameChannelsPassForPassAndSameWiredFrames) {
    for (const char* protocol : {"CRSF", "SBUS", "SUMD"}) {
        SCOPED_TRACE(protocol);
        TempDir dir;
        write_file(dir / "s.txt", kScript);
        std::vector<Stretch> ch[2], fr[2];
        std::string screen[2];
        for (Build b : {Host, Arm}) {
            const std::string tag = name(b);
            const EmuRun r = run(b, dir,
                                 "--until 1.2 --script " + dir / "s.txt" + " --channels-log " + dir / (tag + ".ch") +
                                     " --uart-log " + dir / (tag + ".uart") + " --screen " + dir / (tag + ".scr"),
                                 {{"models/model1.ini", wired_model(protocol)}});
            ASSERT_EQ(r.status, 0) << tag << ": " << r.out;
            ch[b] = runs(timed_lines(read_file(dir / (tag + ".ch")), ','));
            fr[b] = runs(timed_lines(read_file(dir / (tag + ".uart")), ' '));
            const std::string scr = read_file(dir / (tag + ".scr"));
            screen[b] = scr.substr(scr.find('\n'));  // without the time line
        }
        expect_same(ch[Host], ch[Arm], kToleranceUs + kLongestFrameUs);
        ASSERT_GT(fr[Arm].size(), 2u);
        expect_same(fr[Host], fr[Arm], kToleranceUs + kLongestFrameUs);
        EXPECT_EQ(fr[Host].back().value, fr[Arm].back().value);
        EXPECT_EQ(screen[Host], screen[Arm]);
    }
}

// The trainer's pulses on PA9: EXTI line 9 and TIM1's counter on the part.
TEST_F(DualBuild, SameTrainerChannels) {
    TempDir dir;
    write_file(dir / "s.txt", "0.5 ppm-in 1900,1100,1500\n1.0 ppm-in 1700,1300\n");
    const std::string model =
        "name=Trainer\n[radio]\nprotocol=PPM\nnum_channels=8\n[ppm-in]\nmode=extend\nnum_channels=8\n"
        "[channel1]\ntemplate=simple\n[mixer]\nsrc=PPM1\ndest=Ch1\n"
        "[channel2]\ntemplate=simple\n[mixer]\nsrc=PPM2\ndest=Ch2\n";
    std::vector<Stretch> ch[2];
    for (Build b : {Host, Arm}) {
        const std::string log = dir / (std::string(name(b)) + ".ch");
        const EmuRun r = run(b, dir, "--until 1.5 --script " + dir / "s.txt" + " --channels-log " + log,
                             {{"models/model1.ini", model}});
        ASSERT_EQ(r.status, 0) << name(b) << ": " << r.out;
        ch[b] = runs(timed_lines(read_file(log), ','));
    }
    ASSERT_EQ(steady(ch[Arm]).size(), 3u);
    expect_same(ch[Host], ch[Arm], kToleranceUs + kTrainerFrameUs);
}

TEST_F(DualBuild, SamePpmSlotWidths) {
    TempDir dir;
    write_file(dir / "s.txt", kScript);
    std::vector<long long> slots[2];
    for (Build b : {Host, Arm}) {
        const std::string vcd = dir / (std::string(name(b)) + ".vcd");
        const EmuRun r = run(b, dir, "--until 1.2 --script " + dir / "s.txt" + " --vcd " + vcd);
        ASSERT_EQ(r.status, 0) << name(b) << ": " << r.out;
        slots[b] = last_ppm_frame(read_file(vcd));
    }
    ASSERT_EQ(slots[Host].size(), 6u);  // the shipped plane model sends six channels
    ASSERT_EQ(slots[Arm].size(), slots[Host].size());
    for (size_t i = 0; i < slots[Host].size(); ++i) EXPECT_NEAR(slots[Arm][i], slots[Host][i], 1) << "slot " << i;
}

// The pages: the main page, then the main and model menus by the buttons.
TEST_F(DualBuild, SameScreens) {
    TempDir dir;
    write_file(dir / "s.txt", "0 stick LEFT_V -100\n1 screen\n1.5 tap ENTER\n2 screen\n2.3 tap DOWN\n2.6 screen\n"
                              "2.9 tap UP\n3.1 tap ENTER\n3.6 screen\n");
    std::string screens[2];
    for (Build b : {Host, Arm}) {
        const std::string out = dir / (std::string(name(b)) + ".scr");
        const EmuRun r = run(b, dir, "--until 4 --script " + dir / "s.txt" + " --screen " + out);
        ASSERT_EQ(r.status, 0) << name(b) << ": " << r.out;
        screens[b] = screens_without_times(read_file(out));
    }
    EXPECT_NE(screens[Host].find("Model menu"), std::string::npos) << screens[Host];
    EXPECT_EQ(screens[Arm], screens[Host]);
}

TEST_F(DualBuild, SameFilesSavedAtPowerOff) {
    TempDir dir;
    write_file(dir / "s.txt", "0.5 tap TRIMLV+\n0.9 tap TRIMLV+\n1.3 tap TRIMRH-\n");
    for (Build b : {Host, Arm}) {
        const EmuRun r = run(b, dir, "--until 2 --script " + dir / "s.txt");
        ASSERT_EQ(r.status, 0) << name(b) << ": " << r.out;
    }
    const std::string host_model = volume_file(dir / "host.img", "models/model1.ini");
    EXPECT_NE(host_model, volume_file(QV_DEFAULT_IMAGE, "models/model1.ini")) << "the trims must be saved";
    EXPECT_EQ(volume_file(dir / "arm.img", "models/model1.ini"), host_model);
    EXPECT_EQ(volume_file(dir / "arm.img", "tx.ini"), volume_file(dir / "host.img", "tx.ini"));
}

// Both builds, driven by taps from model 1's PPM to CRSF at `change_ns`:
// the same pulses before; CRSF's line settings and the same frames after,
// none before; the same channels, screens and tx.ini.
void DualBuild::expect_ppm_then_crsf(const TempDir& dir, const std::string& script, double until, long long change_ns) {
    write_file(dir / "s.txt", script);
    std::vector<Stretch> ch[2], fr[2];
    std::vector<long long> ppm[2];
    std::string settings[2], screen[2];
    for (Build b : {Host, Arm}) {
        const std::string tag = name(b);
        const EmuRun r = run(b, dir,
                             "--until " + std::to_string(until) + " --script " + dir / "s.txt" + " --channels-log " +
                                 dir / (tag + ".ch") + " --uart-log " + dir / (tag + ".uart") + " --vcd " +
                                 dir / (tag + ".vcd") + " --screen " + dir / (tag + ".scr"));
        ASSERT_EQ(r.status, 0) << tag << ": " << r.out;
        EXPECT_EQ(r.out.find("warning"), std::string::npos) << tag << ": " << r.out;
        ch[b] = runs(timed_lines(read_file(dir / (tag + ".ch")), ','));
        const std::string uart = read_file(dir / (tag + ".uart"));
        fr[b] = runs(timed_lines(uart, ' '));
        // The line settings CRSF set, without their time: the first after the
        // change (the end of power-off drops the clock to 8 MHz, which the
        // log may show as a last line of its own on either build).
        size_t at = 0;
        do at = uart.find("\n# ", at) + 1;
        while (at && std::stoll(uart.substr(at + 2)) * 1000 < change_ns);
        ASSERT_NE(at, 0u) << tag << ": no line settings after the change";
        settings[b] = uart.substr(uart.find(' ', at + 2), uart.find('\n', at) - uart.find(' ', at + 2));
        ASSERT_FALSE(fr[b].empty()) << tag;
        EXPECT_GT(fr[b].front().first_us, change_ns / 1000) << tag << ": no frames before the change";
        ppm[b] = last_ppm_frame(vcd_before(read_file(dir / (tag + ".vcd")), change_ns));
        screen[b] = screens_without_times(read_file(dir / (tag + ".scr")));
    }
    ASSERT_EQ(ppm[Host].size(), 6u);
    ASSERT_EQ(ppm[Arm].size(), ppm[Host].size());
    for (size_t i = 0; i < ppm[Host].size(); ++i) EXPECT_NEAR(ppm[Arm][i], ppm[Host][i], 1) << "slot " << i;
    EXPECT_NE(settings[Host].find(" rate=400000 "), std::string::npos) << settings[Host];
    EXPECT_EQ(settings[Arm], settings[Host]);
    expect_same(ch[Host], ch[Arm], kToleranceUs + kLongestFrameUs);
    ASSERT_GT(steady(fr[Arm]).size(), 2u);  // the sticks' steps under CRSF
    expect_same(fr[Host], fr[Arm], kToleranceUs + kLongestFrameUs);
    EXPECT_EQ(fr[Host].back().value, fr[Arm].back().value);
    EXPECT_EQ(screen[Arm], screen[Host]);
    EXPECT_EQ(volume_file(dir / "arm.img", "tx.ini"), volume_file(dir / "host.img", "tx.ini"));
}

// Main menu, model menu, model setup; each later tap 0.3 s after the one before.
constexpr const char kToModelSetup[] = "1 tap ENTER\n1.3 tap ENTER\n1.6 tap ENTER\n1.9 tap ENTER\n";
// Held EXIT goes home, then the sticks move.
constexpr const char kHomeAndSticks[] =
    "+0.5 press EXIT\n+1.2 release EXIT\n+0.3 stick RIGHT_H 50\n+0.4 stick LEFT_H -30\n+0.4 screen\n";

// Model 1 (PPM) to model 2 (CRSF, half duplex) by Load... and its second row.
TEST_F(DualBuild, LoadingAModelOfAnotherProtocolSwitchesTheOutputOnBoth) {
    TempDir dir;
    const std::string script =
        std::string(kToModelSetup) + "2.2 tap ENTER\n2.5 tap DOWN\n2.8 tap ENTER\n" + kHomeAndSticks;
    ASSERT_NO_FATAL_FAILURE(expect_ppm_then_crsf(dir, script, 6, 2'800'000'000LL));
    EXPECT_NE(volume_file(dir / "host.img", "tx.ini").find("current_model=2\n"), std::string::npos);
    const std::string scr = read_file(dir / "arm.scr");
    EXPECT_NE(scr.find("Quad CRSF"), std::string::npos) << scr;
    for (const char* model : {"models/model1.ini", "models/model2.ini"})
        EXPECT_EQ(volume_file(dir / "arm.img", model), volume_file(dir / "host.img", model)) << model;
}

// Model setup's protocol row (five up: Bind comes first), PPM past USBHID
// to CRSF, which Bind starts; power-off saves the model with it.
TEST_F(DualBuild, AProtocolChangedInModelSetupSendsAndIsSavedOnBoth) {
    TempDir dir;
    std::string script = kToModelSetup;
    for (int i = 0; i < 5; ++i) script += "+0.3 tap UP\n";
    script += "+0.3 tap RIGHT\n+0.3 tap RIGHT\n+0.3 tap DOWN\n+0.3 tap ENTER\n";
    script += kHomeAndSticks;
    ASSERT_NO_FATAL_FAILURE(expect_ppm_then_crsf(dir, script, 7.5, 3'700'000'000LL));
    const std::string model = volume_file(dir / "host.img", "models/model1.ini");
    EXPECT_NE(model.find("protocol=CRSF\n"), std::string::npos) << model.substr(0, 300);
    EXPECT_EQ(volume_file(dir / "arm.img", "models/model1.ini"), model);
}

// A module image carries the signature of the build it was linked against.
TEST_F(DualBuild, EachBuildRefusesTheOtherBuildsModuleImage) {
    TempDir dir;
    write_file(dir / "s.txt", kScript);
    for (Build b : {Host, Arm}) {
        SCOPED_TRACE(name(b));
        const std::string foreign = volume_file(volume(b == Host ? Arm : Host), "protocol/PPM.mod");
        ASSERT_GT(foreign.size(), 16u);
        const std::string vcd = dir / (std::string(name(b)) + ".vcd");
        const EmuRun r = run(b, dir, "--until 1 --script " + dir / "s.txt" + " --vcd " + vcd,
                             {{"protocol/PPM.mod", foreign}});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("tazu-emu: dialog at "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(": Protocol Mismatch: "), std::string::npos) << r.out;
        const std::string trace = read_file(vcd);
        ASSERT_NE(trace.find(" PA9 "), std::string::npos) << "the trace holds the output pin";
        EXPECT_TRUE(last_ppm_frame(trace).empty()) << "no pulses from a refused image";
    }
}

TEST_F(DualBuild, EnterHeldAtPowerOnGivesTheUsbDiskOnBoth) {
    TempDir dir;
    write_file(dir / "s.txt", "0 press ENTER\n");
    for (Build b : {Host, Arm}) {
        const EmuRun r = run(b, dir, "--until 1 --script " + dir / "s.txt");
        EXPECT_EQ(r.status, 0) << name(b) << ": " << r.out;
        EXPECT_NE(r.out.find("tazu-emu: USB mass-storage mode at"), std::string::npos) << name(b) << ": " << r.out;
    }
}

// The ARM image's packets must reach the receiver as the host build's do:
// the same id bound and the same channel values. The hop counter starts from
// whatever the load area held, and the receiver dwells 400 ms a channel, so
// binding takes from under 2 s to some 15 s by that start alone.
TEST_F(DualBuild, RadiolinkReceiverBindsOnBoth) {
    TempDir dir;
    std::string bound[2], data[2];
    for (Build b : {Host, Arm}) {
        SCOPED_TRACE(name(b));
        const std::string rx = dir / (std::string(name(b)) + ".rx");
        const EmuRun r = run(b, dir, "--until 16 --receiver radiolink --rx-log " + rx,
                             {{"models/model1.ini", "name=Radiolink\n[radio]\nprotocol=Radiolink\n"}});
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string log = read_file(rx);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex("(^|\n)[0-9]+ radiolink bound (id=[0-9a-f]{8})\n")))
            << log.substr(0, 500);
        bound[b] = m[2];
        ASSERT_TRUE(std::regex_search(log, m, std::regex("\n[0-9]+ radiolink data hop=[0-9]+ (c=[0-9,]+)\n")));
        data[b] = m[1];
    }
    EXPECT_EQ(bound[Host], bound[Arm]);
    EXPECT_EQ(data[Host], data[Arm]);
}

// The dump page over each build's stand-in image: the same packets logged,
// each within a page pass of the other build's (the ARM run starts later
// and its flash work takes CPU time), and the same screens.
TEST_F(DualBuild, Xn297DumpLogsTheSamePacketsOnBoth) {
    TempDir dir;
    write_file(dir / "s.txt", qvtest::kXn297Script);
    std::vector<qvtest::DumpLine> lines[2];
    std::string screen[2];
    for (Build b : {Host, Arm}) {
        const std::string tag = name(b);
        const std::string module = b == Host ? QV_XN297_MODULE : QV_ARM_BUILD "/tests/target/modules/xn297dump_arm.mod";
        const EmuRun r = run(b, dir, "--until 9 --script " + dir / "s.txt" + " --screen " + dir / (tag + ".scr"),
                             qvtest::xn297_files(volume(b), module));
        ASSERT_EQ(r.status, 0) << tag << ": " << r.out;
        lines[b] = qvtest::dump_lines(volume_file(dir / (tag + ".img"), "datalog.bin"));
        screen[b] = screens_without_times(read_file(dir / (tag + ".scr")));
    }
    ASSERT_GE(lines[Host].size(), 5u);
    ASSERT_EQ(lines[Arm].size(), lines[Host].size());
    for (size_t i = 0; i < lines[Host].size(); ++i) {
        EXPECT_EQ(lines[Arm][i].hex, lines[Host][i].hex) << i;
        EXPECT_NEAR(lines[Arm][i].ms, lines[Host][i].ms, 100) << i;
    }
    EXPECT_NE(screen[Host].find("Recording packets..."), std::string::npos) << screen[Host];
    EXPECT_EQ(screen[Arm], screen[Host]);
}

}  // namespace
