// The terminal UI as a person uses it: tmux runs the emulator in a terminal,
// keys go in with send-keys, the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::command_output;
using qvtest::read_file;
using qvtest::TempDir;

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        if (access(path.c_str(), F_OK) == 0 && !read_file(path).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One tmux server of our own, with the emulator (given `args`) in a window of
// the given size; the emulator's exit status lands in a file.
class Tmux {
  public:
    Tmux(int cols, int lines, const TempDir& dir, const std::string& args = "")
        : tmux_("tmux -L qvtest-tui-" + std::to_string(getpid()) + " "), status_file_(dir / "status") {
        const std::string run = std::string(TAZU_EMU) + " --image " + dir / "tazu.img" + " " + args + "; echo $? > " +
                                status_file_ + "; sleep 60";
        std::system((tmux_ + "new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(lines) +
                     " '" + run + "'")
                        .c_str());
    }
    ~Tmux() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
    void keys(const std::string& k) { std::system((tmux_ + "send-keys " + k).c_str()); }
    std::string screen() { return command_output(tmux_ + "capture-pane -p"); }
    // Waits up to a few seconds for `text` to show.
    bool shows(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Presses a power key; the emulator's exit status, or "" if it did not exit.
    std::string power_off_with(const std::string& key) {
        keys(key);
        return wait_for_file(status_file_) ? read_file(status_file_) : "";
    }

  private:
    std::string tmux_;
    std::string status_file_;
};

class Tui : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    }
    TempDir dir;
};

// 80x24 holds it all: the channel bars with their values, the key help, the
// status line; the panels show where a script put the controls.
TEST_F(Tui, FitsEightyByTwentyFourAndShowsWhatAScriptSet) {
    qvtest::write_file(dir / "s.txt", "0.2 stick RIGHT_H 40\n0.2 switch FMODE 2\n");
    Tmux t(80, 24, dir, "--script " + dir / "s.txt");
    ASSERT_TRUE(t.shows("RIGHT_H   +40%")) << t.screen();
    EXPECT_TRUE(t.shows("FMODE    2")) << t.screen();
    const std::string screen = t.screen();
    EXPECT_TRUE(std::regex_search(screen, std::regex("CH16 \\[[ #]{10}\\|[ #]{10}\\] +[-+][0-9]+\n"))) << screen;
    EXPECT_NE(screen.find("power switch on"), std::string::npos) << screen;
    EXPECT_NE(screen.find("WASD IJKL: trims"), std::string::npos) << screen;
    EXPECT_NE(screen.find("q/p: power off and quit"), std::string::npos) << screen;
    EXPECT_EQ(t.power_off_with("q"), "0\n") << t.screen();
}

// A tap is a press the firmware sees whole, however quick the next one.
TEST_F(Tui, TenTapsOfATrimKeyAreTenTrimSteps) {
    Tmux t(80, 24, dir, "--channels-log " + dir / "channels.log");
    ASSERT_TRUE(t.shows("Sticks")) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the firmware starts its pages
    for (int i = 0; i < 10; ++i) {
        t.keys("W");  // TRIMLV+
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_EQ(t.power_off_with("q"), "0\n") << t.screen();
    // The throttle channel (CH3) steps by the same amount each time.
    std::vector<long> values;
    std::istringstream log(read_file(dir / "channels.log"));
    for (std::string line; std::getline(log, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string f;
        for (int i = 0; i < 4; ++i) std::getline(fields, f, ',');
        if (values.empty() || values.back() != std::stol(f)) values.push_back(std::stol(f));
    }
    ASSERT_EQ(values.size(), 11u) << "ten steps: " << ::testing::PrintToString(values);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i] - values[i - 1], values[1] - values[0]) << i;
}

TEST_F(Tui, KeysPressButtonsAndMoveSticks) {
    Tmux t(80, 24, dir);
    ASSERT_TRUE(t.shows("Sticks")) << t.screen();
    t.keys("Up");
    EXPECT_TRUE(t.shows("button UP")) << t.screen();
    t.keys("w w");
    EXPECT_TRUE(t.shows("LEFT_V    -80%")) << "up from the throttle's low end: " << t.screen();
    t.keys("3 3 3");
    EXPECT_TRUE(t.shows("FMODE    0")) << "three positions wrap round: " << t.screen();
    t.keys("1");
    EXPECT_TRUE(t.shows("HOLD     1")) << t.screen();
    EXPECT_EQ(t.power_off_with("p"), "0\n") << t.screen();
}

TEST_F(Tui, ATerminalTooSmallGetsAMessage) {
    Tmux t(60, 20, dir);
    EXPECT_TRUE(t.shows("needs at least 80x24;")) << t.screen();
    EXPECT_TRUE(t.shows("this terminal is 60x")) << t.screen();
    EXPECT_EQ(t.power_off_with("q"), "0\n") << t.screen();
}

}  // namespace
