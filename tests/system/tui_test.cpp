// The terminal UI as a person uses it: tmux runs the emulator in a terminal,
// keys go in with send-keys, the screen comes back with capture-pane.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/emu_run.h"

namespace {

using qvtest::read_file;
using qvtest::TempDir;

std::string shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        if (access(path.c_str(), F_OK) == 0 && !read_file(path).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One tmux server of our own, with the emulator in a window of the given size;
// the emulator's exit status lands in a file.
class Tmux {
  public:
    Tmux(int cols, int lines, const TempDir& dir)
        : tmux_("tmux -L qvtest-tui-" + std::to_string(getpid()) + " "), status_file_(dir / "status") {
        const std::string run =
            std::string(TAZU_EMU) + " --image " + dir / "tazu.img" + "; echo $? > " + status_file_ + "; sleep 60";
        std::system((tmux_ + "new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(lines) +
                     " '" + run + "'")
                        .c_str());
    }
    ~Tmux() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
    void keys(const std::string& k) { std::system((tmux_ + "send-keys " + k).c_str()); }
    std::string screen() { return shell(tmux_ + "capture-pane -p"); }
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

TEST_F(Tui, ShowsTheTransmitterAndPowersOffFromTheKeyboard) {
    Tmux t(100, 30, dir);
    ASSERT_TRUE(t.shows("Sticks")) << t.screen();
    EXPECT_TRUE(t.shows("power switch on")) << t.screen();
    EXPECT_NE(t.screen().find("q/p: power off"), std::string::npos) << "key help";
    EXPECT_EQ(t.power_off_with("q"), "0\n") << t.screen();
}

TEST_F(Tui, KeysPressButtonsAndMoveSticks) {
    Tmux t(100, 30, dir);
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
