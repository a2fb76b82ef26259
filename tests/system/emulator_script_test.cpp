// Scripts and outputs of tazu-emu: every script error stops the run before
// it starts, names the line and writes nothing; core actions do what they
// say; the same run twice writes the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// F_OK asks only whether the path exists, whatever its permissions.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(EmulatorScript, BadScriptsExitTwoNamingTheLineBeforeAnythingRuns) {
    const qvtest::RefusedScript rows[] = {
        {"unknown action", "0.5 log ok\n1 jump high\n", "line 2: unknown action 'jump'"},
        {"time going backwards", "# start\n2 log a\n\n1.5 log b\n", "line 4: time 1.5 goes backwards"},
        {"relative time is fine, absolute before it is not", "1 log a\n+1 log b\n1.5 log c\n",
         "line 3: time 1.5 goes backwards"},
        {"time not a number", "soon log a\n", "line 1: 'soon' is not a time"},
        {"negative time", "-1 log a\n", "line 1: '-1' is not a time"},
        {"time out of range", "2000000 log a\n", "line 1: time 2000000 is out of range"},
        {"action missing", "1\n", "line 1: an action is missing"},
        {"power value", "1 power sideways\n", "line 1: power: needs off or on, got 'sideways'"},
        {"power arguments", "1 power\n", "line 1: power: needs off or on"},
        {"unknown button", "1 press FIRE\n", "line 1: press: unknown button 'FIRE' (one of TRIMLV- "},
        {"tap of an unknown button", "1 tap exit\n2 tap OK\n", "line 2: tap: unknown button 'OK'"},
        {"tap length", "1 tap ENTER 0\n", "line 1: tap: SECONDS 0 is out of range"},
        {"unknown switch", "1 switch FLAPS 1\n", "line 1: switch: unknown switch 'FLAPS' (one of HOLD "},
        {"switch position", "1 switch HOLD 2\n", "line 1: switch: POSITION 2 is out of range (0 to 1)"},
        {"unknown stick", "1 stick THROTTLE 10\n", "line 1: stick: unknown stick 'THROTTLE'"},
        {"stick percent", "1 stick LEFT_V 101\n", "line 1: stick: PERCENT 101 is out of range (-100 to 100)"},
        {"stick percent not a number", "1 stick LEFT_V up\n", "line 1: stick: PERCENT 'up' is not a number"},
        {"battery", "1 battery -5\n", "line 1: battery: MILLIVOLTS -5 is out of range"},
    };
    qvtest::expect_refused(rows);
    TempDir dir;
    // The action itself is well formed. It is refused because this run has no --screen file to
    // write to.
    write_file(dir / "bad.txt", "1 screen\n");
    const EmuRun res = run_emu("--headless --until 1 --script " + dir / "bad.txt");
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.out.find("line 1: screen: writes to --screen FILE, which is not given"), std::string::npos)
        << res.out;
}

TEST(EmulatorScript, EveryControlActionRunsToANormalPowerOff) {
    TempDir dir;
    // Names are accepted in either case, as trimlv+, aux2 and LOG show, and two actions may share
    // one time, as at 0.6 and 0.7.
    write_file(dir / "s.txt",
               "0.2 press TRIMLV+\n+0.1 release trimlv+\n0.4 tap UP\n0.5 tap DOWN 0.25\n"
               "0.6 stick RIGHT_H -100\n0.6 stick aux2 100\n0.7 switch FMODE 2\n0.7 switch SWB 1\n"
               "0.8 battery 7400\n0.9 LOG done\n");
    // No tazu.img is written beforehand, so the emulator has to make the image itself.
    const EmuRun res = run_emu("--headless --until 1.5 --image " + dir / "tazu.img" + " --script " + dir / "s.txt");
    EXPECT_EQ(res.status, 0) << res.out;
    // The switch goes off at --until, 1.5, and the shutdown then takes about a tenth of a second.
    // Only the first decimal is compared, which leaves room for small changes in its length.
    EXPECT_NE(res.out.find("power off at 1.6"), std::string::npos) << res.out;
}

// ENTER held at power-on: the real button path into USB mode, as the screen
// dump shows it.
TEST(EmulatorScript, EnterHeldAtPowerOnShowsTheUsbScreen) {
    TempDir dir;
    // ENTER is down from time 0, so the firmware finds it pressed as it starts, and it is released
    // well before the dump. The dump is due exactly at --until and must still be written.
    write_file(dir / "s.txt", "0 press ENTER\n0.5 release ENTER\n1 screen\n");
    const EmuRun res = run_emu("--headless --until 1 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                               " --screen " + dir / "screen.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("@ 1.000\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\n  Q u o r v a n e l     \n  Q u o r v a n e l     \n        U S B           \n"),
              std::string::npos)
        << screen;
}

// Hardware that is not simulated yet is refused by name, never ignored.
TEST(EmulatorScript, MissingHardwareIsReportedNotIgnored) {
    TempDir dir;
    const EmuRun res = run_emu("--headless --until 1 --audio " + dir / "a.wav");
    // Status 0 means that --audio was accepted. The skip leaves the test at once, as the checks
    // below hold only where the option is refused.
    if (res.status == 0) GTEST_SKIP() << "the buzzer is simulated now";
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.out.find("--audio is not available yet"), std::string::npos) << res.out;
}

TEST(EmulatorScript, ScreenAndLogActionsWriteAtTheirTimes) {
    TempDir dir;
    // +0.5 counts from the action before it, so the log runs at 0.25 + 0.5 = 0.75 s. Text after #
    // is dropped, and the run of spaces between hello and world becomes one.
    write_file(dir / "s.txt",
               "# two dumps and a marker; names in any case\n"
               "0 stick LEFT_V 0   # the throttle centred: the safety dialog holds the start\n"
               "0.25 SCREEN   # first\n"
               "+0.5 Log hello   world\n"
               "\n"
               "1 screen\n");
    const EmuRun res = run_emu("--headless --until 2 --screen " + dir / "screen.txt" + " --script " + dir / "s.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string screen = read_file(dir / "screen.txt");
    // Nothing moves on the screen in between: the safety dialog holds the start.
    ASSERT_GT(screen.size(), 8u + 12 * 25);
    // The header "@ 0.250\n" is 8 bytes long. After it come 12 rows of 24 characters and a
    // newline, 25 bytes each and 300 in all.
    const std::string dump = screen.substr(8, 12 * 25);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dump[static_cast<size_t>(i) * 25 + 24], '\n') << "line " << i;
    EXPECT_NE(dump.find("THR is 0%,"), std::string::npos) << dump;
    // The last dump is at power-off, whose moment depends on how long start-up took.
    const size_t at = res.out.find("power off at ");
    ASSERT_NE(at, std::string::npos) << res.out;
    // "power off at " is 13 characters long, and the 5 after it are the time with three decimals,
    // in the same form as in the dump headers.
    const std::string off = res.out.substr(at + 13, 5);
    // Comparing the whole file proves the order and that nothing else was written: two dumps asked
    // for, one made at power-off, and the marker between them with its time in microseconds, 0.75
    // s being 750000.
    EXPECT_EQ(screen, "@ 0.250\n" + dump + "# 750000 log hello world\n@ 1.000\n" + dump + "@ " + off + "\n" + dump);
}

TEST(EmulatorScript, PowerOffFromTheScriptShutsDownNormally) {
    TempDir dir;
    write_file(dir / "s.txt", "0.5 power off\n");
    // Without --until, the power switch in the script is what ends this run.
    const EmuRun off = run_emu("--headless --script " + dir / "s.txt");
    EXPECT_EQ(off.status, 0) << off.out;
    EXPECT_NE(off.out.find("power off at 0.6"), std::string::npos) << off.out;

    // Back on within the debounce: the firmware keeps running.
    write_file(dir / "s.txt", "0.5 power off\n+0.05 power on\n");
    // The switch is off for only 0.05 s. Had that counted as a power-off, the run would have ended
    // near 0.6 as above; instead it goes on to --until.
    const EmuRun blip = run_emu("--headless --until 1.5 --script " + dir / "s.txt");
    EXPECT_EQ(blip.status, 0) << blip.out;
    EXPECT_NE(blip.out.find("power off at 1.6"), std::string::npos) << blip.out;
}

TEST(EmulatorScript, OutputThatCannotBeWrittenExitsTwo) {
    // Failing to open an output gives status 2, before the run starts; a write that fails during
    // the run gives 1.
    const EmuRun res = run_emu("--headless --until 1 --screen /nonexistent/dir/screen.txt");
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.out.find("--screen: cannot write '/nonexistent/dir/screen.txt'"), std::string::npos) << res.out;
}

TEST(EmulatorScript, WithoutATerminalTheUiRefusesAndWritesNothing) {
    TempDir dir;
    // Without --headless the terminal UI is asked for, and /dev/null as standard input is not a
    // terminal. The refusal must come before the outputs are opened, or an empty screen.txt would
    // be left behind.
    const EmuRun res = run_emu("--screen " + dir / "screen.txt" + " </dev/null");
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.out.find("the terminal UI needs a terminal"), std::string::npos) << res.out;
    EXPECT_FALSE(exists(dir / "screen.txt"));
}

TEST(EmulatorScript, UnreadableScriptExitsTwo) {
    const EmuRun res = run_emu("--headless --script /nonexistent/script.txt");
    EXPECT_EQ(res.status, 2);
    EXPECT_NE(res.out.find("--script /nonexistent/script.txt: cannot read"), std::string::npos) << res.out;
}

TEST(EmulatorScript, SameHeadlessRunTwiceWritesTheSameBytes) {
    TempDir dir;
    write_file(dir / "s.txt", "0.3 screen\n0.4 stick LEFT_V 40\n0.5 tap UP\n0.7 log mark\n1.1 screen\n");
    const char* outputs[] = {"--screen", "--channels-log", "--uart-log", "--vcd"};
    std::string runs[2];
    for (int i = 0; i < 2; ++i) {
        // Each run has an image of its own, so the second does not start from whatever the first
        // one saved.
        std::string args = "--headless --until 1.5 --image " + dir / ("run" + std::to_string(i) + ".img") +
                           " --script " + dir / "s.txt";
        // Each output file is named after its option, for example "--vcd" inside the directory.
        // Both runs use the same names, so the files are read back before the next run overwrites
        // them.
        for (const char* o : outputs) args += std::string(" ") + o + " " + dir / o;
        const EmuRun res = run_emu(args);
        ASSERT_EQ(res.status, 0) << res.out;
        runs[i] = res.out;
        for (const char* o : outputs) {
            const std::string text = read_file(dir / o);
            // This also keeps the final comparison from passing on two empty files.
            EXPECT_NE(text.find("log mark"), std::string::npos) << o << " has the marker";
            runs[i] += std::string(o) + "\n" + text;
        }
    }
    // The strings hold the console text and all four files, so a difference in any of them fails
    // the test.
    EXPECT_EQ(runs[0], runs[1]);
}

// A volume that does not mount turns the transmitter into a USB disk, with
// the USB screen in the big font (glyphs on even columns, two lines each).
TEST(EmulatorScript, BlankImageBootsToTheUsbScreen) {
    TempDir dir;
    // 8 MB of zeros is an image of an accepted size with no file system in it, so the start gets
    // as far as the mount and fails there.
    write_file(dir / "blank.img", std::string(8 << 20, '\0'));
    const EmuRun res =
        run_emu("--headless --until 1 --image " + dir / "blank.img" + " --screen " + dir / "screen.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string blank(24, ' '), name = "  Q u o r v a n e l     ", usb = "        U S B           ";
    // No script asks for a dump, so the file holds only the one made at power-off, 0.1 s after
    // --until.
    std::string want = "@ 1.100\n";
    // Of the 12 rows, 5 and 6 carry the name, 7 and 8 carry USB, and the rest are blank.
    for (int y = 0; y < 12; ++y) want += (y == 5 || y == 6 ? name : y == 7 || y == 8 ? usb : blank) + "\n";
    EXPECT_EQ(read_file(dir / "screen.txt"), want);
}

}  // namespace
