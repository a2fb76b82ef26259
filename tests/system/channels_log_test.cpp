// The channel log of tazu-emu: a line per mixer pass, time in microseconds
// and the 16 outputs, and the log markers between them.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

std::vector<long long> fields(const std::string& line) {
    std::vector<long long> out;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, ',')) out.push_back(std::stoll(f));
    return out;
}

TEST(ChannelsLog, ALinePerPassEveryFiveMilliseconds) {
    TempDir dir;
    write_file(dir / "s.txt", "0.5 log half way\n");
    // A fresh default volume: other runs save what they changed into theirs.
    const auto res = run_emu("--headless --until 1 --image " + dir / "tazu.img" + " --script " + dir / "s.txt" +
                             " --channels-log " + dir / "ch.txt");
    ASSERT_EQ(res.status, 0) << res.out;
    std::stringstream log(read_file(dir / "ch.txt"));
    std::string line;
    long long last = -1;
    int passes = 0, markers = 0;
    while (std::getline(log, line)) {
        SCOPED_TRACE(line);
        if (line.rfind("# ", 0) == 0) {
            EXPECT_NE(line.find(" log half way"), std::string::npos);
            markers++;
            continue;
        }
        const std::vector<long long> f = fields(line);
        ASSERT_EQ(f.size(), 17u);
        if (last >= 0) EXPECT_NEAR(f[0] - last, 5000, 2);
        // Model 1 of the default volume, a plane: the throttle (channel 3) low,
        // the other sticks and the knob centred, the gear switch on channel 5 off.
        for (size_t i = 1; i < f.size(); i++) EXPECT_EQ(f[i], i == 3 || i == 5 ? -10000 : 0);
        last = f[0];
        passes++;
    }
    EXPECT_EQ(markers, 1);
    EXPECT_GE(passes, 180);  // the mixer starts once the start-up has run
    EXPECT_LE(passes, 200);
}

TEST(ChannelsLog, UnwritablePathIsABadOption) {
    TempDir dir;
    const auto bad = run_emu("--headless --until 0.2 --channels-log " + dir / "missing/ch.txt");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--channels-log"), std::string::npos) << bad.out;
}

}  // namespace
