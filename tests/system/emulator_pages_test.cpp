// The pages a pilot uses first, driven through tazu-emu with taps: model
// setup, the keyboard, the load page in its modes, and what lands in the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/vcd_trace.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;
using qvtest::write_file;

// ENTER leaves the welcome page, opens the main menu, the model menu and
// model setup, its first entry; each later tap is 0.3 s after the one before.
constexpr const char* kToModelSetup = "1 tap ENTER\n+0.3 tap ENTER\n+0.3 tap ENTER\n+0.3 tap ENTER\n";

std::string taps(const char* button, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("+0.3 tap ") + button + "\n";
    return s;
}

class EmulatorPages : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v mcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
        ASSERT_TRUE(qvtest::default_image_with(img_, {}));
    }
    // Runs the script until `until` s; the screens it dumped.
    EmuRun run(const std::string& script, double until, const std::string& extra = "") {
        write_file(dir_ / "run.txt", script);
        const EmuRun r = run_emu("--headless --until " + std::to_string(until) + " --image " + img_ + " --script " +
                                 dir_ / "run.txt" + " --screen " + dir_ / "screen.txt " + extra);
        screens_ = read_file(dir_ / "screen.txt");
        return r;
    }
    void put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(qvtest::default_image_with(img_, {{name, text}}));
    }
    std::string file(const std::string& name) const { return volume_file(img_, name); }
    // The last screen dumped.
    std::string last_screen() const { return screens_.substr(screens_.rfind('@')); }

    TempDir dir_;
    std::string img_ = dir_ / "tazu.img";
    std::string screens_;
};

TEST_F(EmulatorPages, ARenamedModelIsWrittenAtOnceAndListedWithoutUnsaved) {
    // Name row, keyboard; 'q' is highlighted first; DONE is two right of "012".
    const std::string script = std::string(kToModelSetup) + taps("DOWN", 1) + taps("ENTER", 2) + taps("DOWN", 3) +
                               taps("RIGHT", 2) + taps("ENTER", 1) + taps("UP", 1) + taps("ENTER", 1) +
                               "+0.5 screen\n";
    const EmuRun r = run(script, 7);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(last_screen().find("1: Plane PPMq  "), std::string::npos) << screens_;
    EXPECT_EQ(last_screen().find("unsaved"), std::string::npos) << screens_;
    EXPECT_NE(file("models/model1.ini").find("name=Plane PPMq\n"), std::string::npos);
}

TEST_F(EmulatorPages, LoadingAnotherModelShowsItRecordsItAndRestartsItsProtocol) {
    // File row: Load..., the second model; held EXIT returns to the main page.
    const std::string script = std::string(kToModelSetup) + taps("ENTER", 1) + taps("DOWN", 1) + taps("ENTER", 1) +
                               "+0.5 press EXIT\n+1.2 release EXIT\n+0.5 screen\n";
    const EmuRun r = run(script, 6, "--uart-log " + dir_ / "uart.log");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(last_screen().substr(last_screen().find('\n') + 1, 10), "Quad CRSF ") << screens_;
    EXPECT_NE(file("tx.ini").find("current_model=2\n"), std::string::npos);
    // CRSF's line settings and frames after the load (model 1 is PPM).
    const std::string log = read_file(dir_ / "uart.log");
    EXPECT_NE(log.find("rate=400000"), std::string::npos) << log.substr(0, 300);
    EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 100);
}

TEST_F(EmulatorPages, CopyingModelOneToFiveKeepsThePulsesGoing) {
    // The copy list opens on the current model: 1, then 5 after the first copy.
    std::string script = kToModelSetup;
    for (int i = 0; i < 3; ++i)
        script += taps("RIGHT", 1) + taps("ENTER", 1) + taps("DOWN", i ? 0 : 4) + taps("ENTER", 1);
    script += "+0.5 screen\n";
    const EmuRun r = run(script, 12, "--vcd " + dir_ / "trace.vcd");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string five = file("models/model5.ini");
    EXPECT_NE(five.find("name=Plane PPM\n"), std::string::npos) << five.substr(0, 200);
    EXPECT_NE(five.find("protocol=PPM\n"), std::string::npos);
    EXPECT_NE(file("tx.ini").find("current_model=5\n"), std::string::npos);
    // Pulses in the last second, after the third copy.
    const qvtest::VcdTrace vcd(read_file(dir_ / "trace.vcd"));
    int late = 0;
    for (const auto& c : vcd.changes("PA9")) late += c.t > 11'000'000'000LL;
    EXPECT_GT(late, 40);
}

TEST_F(EmulatorPages, ResetWritesTheDefaultsUnderTheModelsNumber) {
    const std::string script = std::string(kToModelSetup) + taps("RIGHT", 3) + taps("ENTER", 1) + "+0.5 screen\n";
    const EmuRun r = run(script, 4);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string one = file("models/model1.ini");
    EXPECT_NE(one.find("name=Model1\n"), std::string::npos) << one.substr(0, 200);
    EXPECT_EQ(one.find("protocol=PPM"), std::string::npos);
    EXPECT_NE(last_screen().find("Model1"), std::string::npos) << screens_;
}

TEST_F(EmulatorPages, TemplateIconAndLayoutLandInTheModelFile) {
    // Template: the first file; icon row: the first icon file; then the main
    // page config (model menu, last entry) loads the first model's layout.
    const std::string script = std::string(kToModelSetup) + taps("RIGHT", 2) + taps("ENTER", 2) + taps("DOWN", 2) +
                               taps("ENTER", 1) + taps("DOWN", 1) + taps("ENTER", 1) + taps("EXIT", 1) +
                               taps("UP", 1) + taps("ENTER", 1) + taps("UP", 1) + taps("ENTER", 1) +
                               taps("DOWN", 1) + taps("ENTER", 1) + "+0.5 screen\n";
    const EmuRun r = run(script, 10);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string one = file("models/model1.ini");
    EXPECT_NE(one.find("icon="), std::string::npos) << one;
    EXPECT_NE(one.find("[gui-24x12]"), std::string::npos);
    // The configuration page came back with rows to show.
    EXPECT_NE(last_screen().find("Main page config"), std::string::npos) << screens_;
    EXPECT_NE(last_screen().find("Battery1"), std::string::npos) << screens_;
}

TEST_F(EmulatorPages, CraftedModelsShowASaneMainPage) {
    put("models/model1.ini",
        "name=Crafted\nfixed_id=3000000000\n[radio]\nprotocol=PPM\n[channel3]\ndisplay-scale=0\n"
        "display-format=%999d\n[channel4]\ndisplay-format=%s%d\n[safety]\nAuto=min\n"
        "[gui-24x12]\nV-trim=0,1,200\nSmall-box=2,2,Ch3\nSmall-box=2,4,Ch4\nToggle=18,2,1,2,0,HOLD\n");
    // Fixed ID row; the numeric keyboard refuses the stored id, above the
    // highest; a digit typed ("1", highlighted first), then DONE.
    // OK on the safety dialog (Ch3 has no lines: 0 %), ENTER leaves the welcome page.
    const std::string script = "1 tap ENTER\n2 tap ENTER\n+0.5 screen\n" + taps("ENTER", 3) + taps("UP", 3) + taps("ENTER", 1) +
                               taps("ENTER", 1) + taps("DOWN", 3) + taps("RIGHT", 1) + taps("ENTER", 1) +
                               "+0.5 screen\n";
    const EmuRun r = run(script, 8);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string main = screens_.substr(0, screens_.find('@', 1));
    EXPECT_NE(main.find("Crafted"), std::string::npos) << main;
    EXPECT_NE(main.find("  0%"), std::string::npos) << main;  // channel 4 in the default format
    EXPECT_NE(main.find("\n                  ~~    \n"), std::string::npos) << main;  // toggle; no trim
    EXPECT_NE(last_screen().find("Model setup"), std::string::npos) << screens_;
}

TEST_F(EmulatorPages, AProtocolChangeLoadsItsModuleAndAnOptionEditLandsInTheFile) {
    // The protocol row (the Bind button comes first going up), PPM to USBHID
    // (no module, no warning while stepping) to CRSF, which Bind starts;
    // back to PPM, its options page, Delta PW up 20.
    const std::string script = std::string(kToModelSetup) + taps("UP", 5) + taps("RIGHT", 2) + "+0.5 screen\n" +
                               taps("DOWN", 1) + taps("ENTER", 1) + taps("UP", 1) + taps("LEFT", 2) +
                               taps("ENTER", 1) + taps("DOWN", 1) + taps("RIGHT", 2) + "+0.5 screen\n";
    const EmuRun r = run(script, 8, "--uart-log " + dir_ / "uart.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string setup = screens_.substr(0, screens_.find('@', 1));
    EXPECT_NE(setup.find("<CRSF       > Bind"), std::string::npos) << setup;
    EXPECT_NE(setup.find("  Channels    8 "), std::string::npos) << setup;  // CRSF's default
    EXPECT_NE(read_file(dir_ / "uart.log").find("rate=400000"), std::string::npos);
    // The options were cleared; PPM's start filled in its defaults.
    EXPECT_NE(last_screen().find("Delta PW     [420"), std::string::npos) << screens_;
    const std::string one = file("models/model1.ini");
    EXPECT_NE(one.find("protocol=PPM\n"), std::string::npos);
    EXPECT_NE(one.find("[protocol_opts]\nCenter PW=1100\nDelta PW=420\n"), std::string::npos) << one;
}

TEST_F(EmulatorPages, AMissingModuleWarnsOverModelSetupAndExitThenReturnsToTheModelMenu) {
    put("models/model3.ini", "name=Lost\n[radio]\nprotocol=FrskyX\n");
    const std::string script = std::string(kToModelSetup) + taps("ENTER", 1) + taps("DOWN", 2) + taps("ENTER", 1) +
                               "+0.5 screen\n" + taps("ENTER", 1) + "+0.5 screen\n" + taps("EXIT", 1) +
                               "+0.5 screen\n";
    const EmuRun r = run(script, 6);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("FrskyX.mod"), std::string::npos) << r.out;
    const size_t second = screens_.find('@', 1), third = screens_.find('@', second + 1);
    EXPECT_NE(screens_.substr(second, third - second).find("Lost"), std::string::npos) << screens_;
    EXPECT_NE(screens_.substr(second, third - second).find("Model setup"), std::string::npos) << screens_;
    EXPECT_NE(last_screen().find("Model menu"), std::string::npos) << screens_;
}

TEST_F(EmulatorPages, HeldUpCyclesTheQuickPagesAndHeldExitReturnsHome) {
    // Model 1's quick pages: Timers, then Channel monitor; model setup is
    // two pages deep from the menu.
    const std::string script = "1 tap ENTER\n+0.3 press UP\n+1.2 release UP\n+0.5 screen\n" + taps("ENTER", 3) +
                               "+0.5 screen\n+0.3 press EXIT\n+1.2 release EXIT\n+0.5 screen\n";
    const EmuRun r = run(script, 6);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(screens_.substr(screens_.find('\n') + 1, 6), "Timers") << screens_;
    EXPECT_EQ(last_screen().substr(last_screen().find('\n') + 1, 10), "Plane PPM ") << screens_;
}

TEST_F(EmulatorPages, TheToggleOfModelOneOpensItsIconPageWhichWrapsAndReturns) {
    // Model menu, its seventh row (Main page config), the third row (Toggle1).
    const std::string script = "1 tap ENTER\n" + taps("ENTER", 2) + taps("DOWN", 6) + taps("ENTER", 1) +
                               taps("DOWN", 2) + taps("ENTER", 1) + "+0.5 screen\n" + taps("DOWN", 2) +
                               "+0.5 screen\n" + taps("UP", 1) + "+0.5 screen\n" + taps("EXIT", 1) + "+0.5 screen\n";
    const std::string before = file("models/model1.ini");
    const EmuRun r = run(script, 8);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> shots;
    for (size_t at = screens_.find('@'); at != std::string::npos; at = screens_.find('@', at + 1))
        shots.push_back(screens_.substr(at, screens_.find('@', at + 1) - at));
    ASSERT_EQ(shots.size(), 5u) << screens_;  // and the one at the end
    const char* marked[] = {"\n]0:", "\n]0:", "\n]1:"};  // two positions: DOWN twice wraps, UP wraps back
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(shots[i].find("H0LD             Revert"), std::string::npos) << shots[i];
        EXPECT_NE(shots[i].find(marked[i]), std::string::npos) << i << shots[i];
    }
    EXPECT_NE(shots[3].find("Main page config"), std::string::npos) << shots[3];
    EXPECT_NE(shots[3].find("]Toggle1"), std::string::npos) << "back on its row" << shots[3];
    EXPECT_EQ(file("models/model1.ini"), before);
}

}  // namespace
