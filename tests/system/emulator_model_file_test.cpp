// A hand-edited model file on the volume, read by tazu-emu at power-on: what
// reaches the module port.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// Start times in microseconds of the transfers in a UART log.
std::vector<long long> transfers(const std::string& log) {
    std::vector<long long> t;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') t.push_back(std::stoll(line));
    return t;
}

// The period option runs from 6 to 14 ms: a value outside takes the nearer
// end, never its low 16 bits in microseconds.
TEST(EmulatorModelFile, APeriodOutsideItsRangeSendsAtTheNearerEnd) {
    if (std::system("command -v mcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    struct Row {
        const char* protocol;
        int period_ms;
        long long frame_us;
    } rows[] = {{"SBUS", 4, 6000}, {"SUMD", 70, 14000}, {"SBUS", 100, 14000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.protocol) + " " + std::to_string(row.period_ms));
        TempDir dir;
        const std::string img = dir / "tazu.img";
        ASSERT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + img).c_str()), 0);
        write_file(dir / "model1.ini", "name=Wired\n[radio]\nprotocol=" + std::string(row.protocol) +
                                           "\n[protocol_opts]\nPeriod (ms)=" + std::to_string(row.period_ms) + "\n");
        const std::string put = "MTOOLS_SKIP_CHECK=1 mcopy -o -i " + img + " " + dir / "model1.ini" + " ::models/";
        ASSERT_EQ(std::system(put.c_str()), 0);
        const EmuRun r = run_emu("--headless --until 1 --image " + img + " --uart-log " + dir / "uart.log");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<long long> t = transfers(read_file(dir / "uart.log"));
        ASSERT_GT(t.size(), 10u);
        // The last ten frames, each one period after the one before.
        EXPECT_NEAR(t.back() - t[t.size() - 2], row.frame_us, 50);
        EXPECT_NEAR(t.back() - t[t.size() - 11], 10 * row.frame_us, 50);
    }
}

}  // namespace
