// tazu-emu as a user runs it: command line, exit statuses, repeatable runs.
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

struct EmuRun {
    int status;
    std::string out;
};

EmuRun run_emu(const std::string& args) {
    const std::string cmd = std::string(TAZU_EMU) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    EmuRun r{-1, {}};
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Emulator, HeadlessRunPowersOffAndExitsZero) {
    const EmuRun r = run_emu("--headless --until 1.5");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("power off at 1.6"), std::string::npos) << r.out;
}

TEST(Emulator, SameRunTwiceGivesTheSameOutput) {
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
        EXPECT_EQ(res.out.find('\n'), res.out.size() - 1) << "one line: " << res.out;
    }
}

TEST(Emulator, HelpListsTheOptions) {
    const EmuRun r = run_emu("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--until", "--uid"}) EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

}  // namespace
