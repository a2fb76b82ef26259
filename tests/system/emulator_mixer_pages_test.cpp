// The advanced mixer pages end to end through tazu-emu: taps in a script,
// the channel log and the model file the firmware saved at power-off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::EmuRun;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;
using qvtest::write_file;

std::string taps(const char* button, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("+0.2 tap ") + button + " 0.1\n";
    return s;
}

// Output channel `ch` (0-based) of the last log line at or before `us`.
long channel_at(const std::string& log, long us, int ch) {
    std::istringstream in(log);
    std::string line;
    long value = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string f;
        std::getline(fields, f, ',');
        if (std::stol(f) > us) break;
        for (int i = 0; i <= ch; ++i) std::getline(fields, f, ',');
        value = std::stol(f);
    }
    return value;
}

// Model 1's Ch3 (Simple, THR) scaled to 50 % and saved: the channel halves
// at once, and the model file keeps the scale.
TEST(EmulatorMixerPages, ASimpleTemplateScaledToFiftyHalvesTheChannelAndLandsInTheFile) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    TempDir dir;
    const std::string image = dir / "tazu.img";
    ASSERT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + image).c_str()), 0);
    // Welcome, main page, main menu, model menu; its second row is the mixer
    // list, whose sixth widget is Ch3's template.
    const std::string script = "1 tap ENTER\n+0.3 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n"
                               "+0.3 stick LEFT_V 100\n" +
                               taps("DOWN", 5) + taps("ENTER", 1) + taps("DOWN", 4) + "+0.5 log edit\n" +
                               taps("LEFT", 50) + taps("UP", 3) + taps("ENTER", 1) + "+0.5 screen\n";
    write_file(dir / "run.txt", script);
    const EmuRun r = run_emu("--headless --until 20 --image " + image + " --script " + dir / "run.txt" +
                             " --screen " + dir / "screen.txt --channels-log " + dir / "channels.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("Mixer    Reorder"), std::string::npos) << screen;  // Save closed the editor
    const std::string log = read_file(dir / "channels.txt");
    const size_t edit = log.find("log edit");
    ASSERT_NE(edit, std::string::npos);
    const long edit_us = std::stol(log.substr(log.rfind('\n', edit) + 3));
    EXPECT_EQ(channel_at(log, edit_us, 2), 10000);
    EXPECT_EQ(channel_at(log, 19000000, 2), 5000);
    const std::string model = volume_file(image, "models/model1.ini");
    const size_t ch3 = model.find("[channel3]");
    ASSERT_NE(ch3, std::string::npos) << model;
    const std::string section = model.substr(ch3, model.find("[channel4]") - ch3);
    EXPECT_NE(section.find("scalar=50\n"), std::string::npos) << section;
}

}  // namespace
