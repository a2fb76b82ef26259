// A run's edges as a user meets them: outputs opened only for a run that
// starts and a write error that ends it, the power switch on SIGINT and
// SIGTERM, and scripts read within their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// Each row makes the start fail for a different reason after kept.log has been named as an output.
// The old text must survive, so the emulator may not truncate the log before the image and the
// other outputs have been accepted.
TEST(EmulatorRun, ARefusedRunLeavesTheOldOutputsAsTheyWere) {
    struct Row {
        const char* name;
        const char* args;  // after the kept log
        // An image that cannot be used gives 1, an output that cannot be opened gives 2.
        int status;
    } rows[] = {
        {"an image that cannot be made", "--image /nonexistent/dir/v.img", 1},
        {"an image of the wrong size", "--image SMALL", 1},
        {"another output that cannot be written", "--vcd /nonexistent/dir/v.vcd", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        write_file(dir / "kept.log", "the last run\n");
        write_file(dir / "small.img", std::string(4096, '\0'));
        std::string args = r.args;
        // The temporary directory differs for each row, so the table holds the word SMALL and its
        // 5 characters are swapped for the real path here.
        if (const auto at = args.find("SMALL"); at != std::string::npos) args.replace(at, 5, dir / "small.img");
        const auto res = run_emu("--headless --until 1 --channels-log " + dir / "kept.log" + " " + args);
        EXPECT_EQ(res.status, r.status) << res.out;
        EXPECT_EQ(read_file(dir / "kept.log"), "the last run\n");
    }
}

TEST(EmulatorRun, AWriteErrorEndsTheRunWithStatusOne) {
    for (const char* output : {"--channels-log", "--vcd", "--screen"}) {
        SCOPED_TRACE(output);
        // /dev/full opens normally and fails writes with "no space left", so the error comes while
        // the run is under way, not when the output is opened.
        const auto res = run_emu(std::string("--headless --until 3 ") + output + " /dev/full");
        EXPECT_EQ(res.status, 1) << res.out;
        EXPECT_NE(res.out.find(std::string(output) + ": cannot write '/dev/full': No space left on device"),
                  std::string::npos)
            << res.out;
        // A write error must not pass for a normal shutdown, so the power-off line has to be
        // absent.
        EXPECT_EQ(res.out.find("power off at"), std::string::npos) << res.out;
    }
}

// The run is long in virtual time, so the signals find it running; they
// are sent while it is stopped, so it takes them one after the other.
std::string signalled_run(const TempDir& dir, const std::string& signals) {
    // This text ends up in a shell: the emulator goes to the background, and the closing wait
    // makes its exit status the shell's own. The half second of real time lets it start before
    // STOP freezes it, and the signals stay pending until CONT.
    return "--headless --until 1000000 --channels-log " + dir / "ch.log" + " 2>&1 & p=$!; sleep 0.5; kill -STOP $p; " +
           "for s in " + signals + "; do kill -$s $p; done; kill -CONT $p; wait $p";
}

TEST(EmulatorRun, ASignalTurnsThePowerSwitchOffAndTheShutdownRuns) {
    for (const std::string sig : {"INT", "TERM"}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        const auto res = run_emu(signalled_run(dir, sig));
        EXPECT_EQ(res.status, 0) << res.out;
        EXPECT_NE(res.out.find("SIG" + sig + " at "), std::string::npos) << res.out;
        EXPECT_NE(res.out.find("power off at"), std::string::npos) << res.out;
        const std::string log = read_file(dir / "ch.log");
        // back() and the size arithmetic below need a log that is not empty.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), '\n') << "the log ends on a whole line";
        // The search starts at size - 2 to step over the final newline. For "a\nbc\n" it starts at
        // 3, finds the newline at 1 and yields "bc\n". With a single line rfind gives npos, and
        // npos + 1 is 0, the start of the log.
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        // Sixteen commas make 17 fields, so a last line cut short in the middle would be caught.
        EXPECT_EQ(std::count(last.begin(), last.end(), ','), 16) << last;
    }
}

TEST(EmulatorRun, ASecondSignalAborts) {
    TempDir dir;
    // The two signals differ because a second INT, sent while the first is still pending, would
    // merge with it and arrive once.
    const auto res = run_emu(signalled_run(dir, "INT TERM"));
    // A shell reports death by signal n as 128 + n, for example 143 for TERM.
    EXPECT_GT(res.status, 128) << "killed by the second signal\n" << res.out;
    EXPECT_NE(res.out.find("aborted"), std::string::npos) << res.out;
    EXPECT_EQ(res.out.find("power off at"), std::string::npos) << res.out;
}

TEST(EmulatorRun, ScriptsOutOfBoundsAreRefusedNamingTheLine) {
    TempDir dir;
    // The prefix "0.2 log " takes 8 bytes, so the second line is 4104 bytes here and 4088 in
    // fits.txt, one on each side of the 4096 limit.
    write_file(dir / "long.txt", "0.1 log a\n0.2 log " + std::string(4096, 'x') + "\n");
    write_file(dir / "fits.txt", "0.1 log a\n0.2 log " + std::string(4080, 'x') + "\n");
    {
        std::string big;
        for (int i = 0; i < (1 << 20) + 1; ++i) big += "# sixteen bytes\n";
        write_file(dir / "big.txt", big);
    }
    // /dev/zero has neither a newline nor an end, so the length limit has to act while the line is
    // being read.
    struct Row {
        std::string script;
        int status;
        const char* message;
    } rows[] = {
        {dir / "long.txt", 2, "line 2: longer than 4096 bytes"},
        {"/dev/zero", 2, "line 1: longer than 4096 bytes"},
        {dir / "big.txt", 2, "line 1048577: the script is over 16 MB"},
        {dir / "fits.txt", 0, "power off at"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        const auto res = run_emu("--headless --until 0.5 --script " + r.script);
        EXPECT_EQ(res.status, r.status) << res.out.substr(0, 300);
        EXPECT_NE(res.out.find(r.message), std::string::npos) << res.out.substr(0, 300);
    }
}

TEST(EmulatorRun, LinesThatCanNeverRunAreWarnedAbout) {
    TempDir dir;
    write_file(dir / "s.txt",
               "0.1 log a\n0.2 power off\n0.25 log gone\n0.3 power on\n0.4 log back\n2 log late\n");
    const auto res = run_emu("--headless --until 1 --script " + dir / "s.txt");
    EXPECT_EQ(res.status, 0) << res.out;
    EXPECT_NE(res.out.find("line 3: at 0.250 s, after the power-off at 0.200 s"), std::string::npos) << res.out;
    EXPECT_NE(res.out.find("line 6: at 2.000 s, after --until 1.000 s: it never runs"), std::string::npos) << res.out;
    for (const char* fine : {"line 1:", "line 2:", "line 4:", "line 5:"})
        EXPECT_EQ(res.out.find(fine), std::string::npos) << fine << "\n" << res.out;
}

}  // namespace
