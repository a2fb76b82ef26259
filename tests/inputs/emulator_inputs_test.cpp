// Script actions for the controls: bad arguments stop the run before it
// starts and name the line; good ones run.
#include <gtest/gtest.h>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// Runs the emulator on short scripts through run_emu() and judges it from outside, by exit status,
// printed text and the screen it writes to a file. Bad scripts are tabled with the message each
// must give; good ones are written to a temporary directory and run headless up to a fixed time.
TEST(EmulatorInputs, BadControlArgumentsExitTwoNamingTheLine) {
    const qvtest::RefusedScript rows[] = {
        {"unknown button", "1 press START\n", "line 1: press: unknown button 'START' (one of TRIMLV- "},
        {"press takes one button", "1 press UP DOWN\n", "line 1: press: needs BUTTON"},
        {"release needs a button", "1 release\n", "line 1: release: needs BUTTON"},
        {"tap length", "1 tap ENTER 0\n", "line 1: tap: SECONDS 0 is out of range"},
        {"unknown stick", "1 stick LEFT 10\n", "line 1: stick: unknown stick 'LEFT'"},
        {"stick past full travel", "1 stick AUX2 101\n", "line 1: stick: PERCENT 101 is out of range"},
        {"stick in whole percent", "1 stick RIGHT_H 12.5\n", "line 1: stick: PERCENT 12.5 is not a whole number"},
        {"two-position switch", "1 switch HOLD 2\n", "line 1: switch: POSITION 2 is out of range (0 to 1)"},
        {"unknown switch", "1 switch SWC 0\n", "line 1: switch: unknown switch 'SWC'"},
        {"battery not a number", "1 battery full\n", "line 1: battery: MILLIVOLTS 'full' is not a number"},
    };
    qvtest::expect_refused(rows);
}

TEST(EmulatorInputs, EveryControlActionRuns) {
    TempDir dir;
    // Names come in mixed case on purpose: trimlv- is pressed and TRIMLV- released, and left_v
    // must be found as well. Sticks go to both ends of their travel, -100 and 100.
    write_file(dir / "s.txt",
               "0.2 press trimlv-\n+0.1 release TRIMLV-\n+0.1 tap Exit 0.25\n+0.1 tap UP\n"
               "0.8 stick RIGHT_H -100\n+0 stick left_v 100\n+0 stick AUX2 0\n"
               "0.9 switch FMODE 2\n+0 switch SWB 1\n+0 switch AIL_DR 1\n"
               "1.0 battery 7400\n");
    // Its own volume: the trim it moves is saved at power-off.
    const EmuRun res = run_emu("--headless --until 1.5 --image " + dir / "tazu.img" + " --script " + dir / "s.txt");
    EXPECT_EQ(res.status, 0) << res.out;
    // This line is printed at power-off, shortly after the 1.5 s limit, and shows that the run got
    // through its shutdown.
    EXPECT_NE(res.out.find("power off at 1.6"), std::string::npos) << res.out;
}

// ENTER held at power-on turns the transmitter into a USB disk.
TEST(EmulatorInputs, EnterHeldAtPowerOnReachesTheFirmware) {
    TempDir dir;
    const std::string usb = "        U S B           ";
    // The run without the button shows that the text is absent from a normal start, so finding it
    // means the held button made the difference.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        // The press is at time 0 so the contact is closed while the firmware starts; the screen is
        // taken at 0.5 s, before the run ends at 0.6 s.
        write_file(dir / "s.txt", std::string(held ? "0 press ENTER\n" : "") + "0.5 screen\n");
        const EmuRun res =
            run_emu("--headless --until 0.6 --script " + dir / "s.txt" + " --screen " + dir / "screen.txt");
        ASSERT_EQ(res.status, 0) << res.out;
        EXPECT_EQ(qvtest::read_file(dir / "screen.txt").find(usb) != std::string::npos, held);
    }
}

}  // namespace
