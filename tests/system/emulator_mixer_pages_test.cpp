// The advanced mixer pages end to end through tazu-emu: a channel reversed
// in the limits editor, or scaled in the template editor, changes in the
// channel log and is saved at power-off.
#include <gtest/gtest.h>

#include <string>

#include "support/emu_run.h"

namespace {

// Output channel `ch` (0-based) on the channel-log line after `mark`.
int channel_after(const std::string& log, const char* mark, int ch) {
    const size_t at = log.find(mark);
    size_t p = log.find('\n', at) + 1;
    for (int i = 0; i <= ch; ++i) p = log.find(',', p) + 1;
    return std::stoi(log.substr(p));
}

std::string taps(const char* button, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("+0.2 tap ") + button + " 0.1\n";
    return s;
}

TEST(EmulatorMixerPages, ReversedInTheLimitsEditorFlipsTheChannelAndIsSaved) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    qvtest::TempDir dir;
    const std::string image = dir / "tazu.img";
    ASSERT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + image).c_str()), 0);
    // Main menu, model menu, its second row (Mixer); Ch3's name is the
    // fifth button (name and template a row); its first row is Reverse.
    qvtest::write_file(dir / "run.txt",
                       "4 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap DOWN\n"
                       "+0.3 tap DOWN\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 log before\n+0.3 tap ENTER\n+0.5 log after\n"
                       "+0.3 screen\n");
    const qvtest::EmuRun r = qvtest::run_emu("--headless --until 9 --image " + image + " --script " + dir / "run.txt" +
                                             " --screen " + dir / "screen.txt" + " --channels-log " + dir / "ch.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = qvtest::read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("Reverse      <Reversed >"), std::string::npos) << screen;
    // The throttle at its low end: Ch3 from -100 % to +100 %.
    const std::string log = qvtest::read_file(dir / "ch.log");
    EXPECT_EQ(channel_after(log, "log before", 2), -10000) << log;
    EXPECT_EQ(channel_after(log, "log after", 2), 10000) << log;
    const std::string model = qvtest::volume_file(image, "models/model1.ini");
    const size_t ch3 = model.find("[channel3]");
    ASSERT_NE(ch3, std::string::npos) << model;
    EXPECT_LT(model.find("reverse=1", ch3), model.find("[", ch3 + 1)) << model;
}

// Ch3 (Simple, THR) scaled to 50 % in the template editor and saved: the
// channel halves at once and the model file keeps the scale.
TEST(EmulatorMixerPages, ASimpleTemplateScaledToFiftyHalvesTheChannelAndIsSaved) {
    if (std::system("command -v mtype >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
    qvtest::TempDir dir;
    const std::string image = dir / "tazu.img";
    ASSERT_EQ(std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + image).c_str()), 0);
    // The mixer list as above, the throttle up; Ch3's template is its sixth
    // button; Scale is the editor's fourth row.
    const std::string script = "4 tap ENTER\n+0.3 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n+0.3 stick LEFT_V 100\n" +
                               taps("DOWN", 5) + taps("ENTER", 1) + taps("DOWN", 4) + "+0.3 log before\n" +
                               taps("LEFT", 50) + taps("UP", 3) + taps("ENTER", 1) + "+0.5 log after\n+0.3 screen\n";
    qvtest::write_file(dir / "run.txt", script);
    const qvtest::EmuRun r = qvtest::run_emu("--headless --until 25 --image " + image + " --script " +
                                             dir / "run.txt" + " --screen " + dir / "screen.txt" +
                                             " --channels-log " + dir / "ch.log");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string screen = qvtest::read_file(dir / "screen.txt");
    EXPECT_NE(screen.find("Mixer    Reorder"), std::string::npos) << screen;  // Save closed the editor
    const std::string log = qvtest::read_file(dir / "ch.log");
    EXPECT_EQ(channel_after(log, "log before", 2), 10000) << log;
    EXPECT_EQ(channel_after(log, "log after", 2), 5000) << log;
    const std::string model = qvtest::volume_file(image, "models/model1.ini");
    const size_t ch3 = model.find("[channel3]");
    ASSERT_NE(ch3, std::string::npos) << model;
    EXPECT_LT(model.find("scalar=50\n", ch3), model.find("[channel4]", ch3)) << model;
}

}  // namespace
