// tazu-emu as a user runs it: command line, exit statuses, repeatable runs.
#include <gtest/gtest.h>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::run_emu;

TEST(Emulator, HeadlessRunPowersOffAndExitsZero) {
    const EmuRun r = run_emu("--headless --until 1.5");
    EXPECT_EQ(r.status, 0) << r.out;
    // Later than the 1.5 s asked for, and matched as a prefix, so any time from 1.6 s up to 1.7 s
    // passes.
    EXPECT_NE(r.out.find("power off at 1.6"), std::string::npos) << r.out;
}

TEST(Emulator, SameRunTwiceGivesTheSameOutput) {
    // Both runs get the same explicit uid, 24 hex digits for 12 bytes, so the whole output can be
    // compared as text.
    const EmuRun a = run_emu("--headless --until 2 --uid 00112233445566778899aabb");
    const EmuRun b = run_emu("--headless --until 2 --uid 00112233445566778899aabb");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
}

TEST(Emulator, BadOptionsExitTwoNamingTheOption) {
    struct Row {
        const char* args;
        const char* names;
    } rows[] = {
        {"--frobnicate", "--frobnicate"},
        {"--until", "--until"},
        {"--until soon", "--until"},
        {"--until -1", "--until"},
        {"--uid 1234", "--uid"},
        {"--uid 00112233445566778899aabz", "--uid"},
        {"--headless=yes", "--headless"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args);
        const EmuRun res = run_emu(r.args);
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.out.find(r.names), std::string::npos) << res.out;
        // The first newline must also be the last character. Empty output would satisfy this too,
        // as npos equals 0 - 1, but the search for the option's name above already fails on it.
        EXPECT_EQ(res.out.find('\n'), res.out.size() - 1) << "one line: " << res.out;
    }
}

TEST(Emulator, HelpListsTheOptions) {
    const EmuRun r = run_emu("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--until", "--uid"}) EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

}  // namespace
