// Fixture for flows through tazu-emu's pages: a copy of the default volume,
// scripts of taps, and what a run leaves behind: the screens it dumped, the
// channel log and the files on the volume. Runs one after another on the
// same volume are power cycles.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"

namespace qvtest {

// Main page, ENTER: the main menu; ENTER again: its first row, the model
// menu; its second row is the transmitter menu. The welcome page is gone
// by 4 s.
constexpr const char* kToModelMenu = "4 tap ENTER\n+0.3 tap ENTER\n";
constexpr const char* kToTxMenu = "4 tap ENTER\n+0.3 tap DOWN\n+0.3 tap ENTER\n";

// n taps of `button`, each 0.3 s after the line before.
inline std::string taps(const char* button, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("+0.3 tap ") + button + "\n";
    return s;
}

// The shipped helicopter template made a standard model on PPM with eight
// channels, as a pilot would set it up.
inline std::string heli_model(const std::string& image) {
    std::string heli = volume_file(image, "template/heli_std.ini");
    heli.replace(heli.find("template=Heli standard"), 22, "name=Heli");
    heli.insert(heli.find("type=heli\n") + 10, "[radio]\nprotocol=PPM\nnum_channels=8\n");
    return heli;
}

class PageFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v mcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "mtools is not installed";
        ASSERT_TRUE(default_image_with(img_, {}));
    }
    // Runs the script until `until` s on the volume; the screens it dumped
    // and its channel log are kept.
    EmuRun run(const std::string& script, double until, const std::string& extra = "") {
        write_file(dir_ / "run.txt", script);
        const EmuRun r = run_emu("--headless --until " + std::to_string(until) + " --image " + img_ + " --script " +
                                 dir_ / "run.txt" + " --screen " + dir_ / "screen.txt --channels-log " +
                                 dir_ / "ch.log " + extra);
        screens_ = read_file(dir_ / "screen.txt");
        channels_ = read_file(dir_ / "ch.log");
        return r;
    }
    // Puts a file onto the volume, next to what earlier puts left there.
    void put(const std::string& name, const std::string& text) {
        write_file(dir_ / "put", text);
        const std::string cmd =
            "MTOOLS_SKIP_CHECK=1 mcopy -o -i '" + img_ + "' '" + dir_ / "put" + "' '::" + name + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    }
    void put_heli() { put("models/model1.ini", heli_model(img_)); }
    std::string file(const std::string& name) const { return volume_file(img_, name); }
    // The screen the n-th dump (from 0) shows, without its "@ TIME" line.
    std::string screen(size_t n) const {
        size_t at = screens_.find('@');
        for (size_t i = 0; i < n && at != std::string::npos; ++i) at = screens_.find('@', at + 1);
        if (at == std::string::npos) return "";
        const size_t start = screens_.find('\n', at) + 1;
        return screens_.substr(start, screens_.find('@', start) - start);
    }
    std::string last_screen() const { return screens_.substr(screens_.rfind('@')); }
    // Channel `ch` (1 to 16) of the first mixer pass after `log MARK`.
    long channel_after(const std::string& mark, int ch) const {
        const size_t at = channels_.find(" log " + mark + "\n");
        if (at == std::string::npos) {
            ADD_FAILURE() << "no mark " << mark;
            return 0;
        }
        std::istringstream line(channels_.substr(channels_.find('\n', at) + 1));
        std::string field;
        for (int i = 0; i <= ch; ++i) std::getline(line, field, ',');
        return std::stol(field);
    }

    TempDir dir_;
    std::string img_ = dir_ / "tazu.img";
    std::string screens_, channels_;
};

}  // namespace qvtest
