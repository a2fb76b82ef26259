// What a pilot meets at power-on: the throttle stick low on the side the
// stick mode puts it, and every warning or dialog the firmware raises as a
// line on stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/emu_run.h"

namespace {

using qvtest::last_channels;
using qvtest::read_file;
using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::write_file;

// A copy of the default volume, then `change` run on it (IMG names it).
std::string image(const TempDir& dir, std::string change) {
    // The volume is copied into the test's own directory because both the change and the firmware
    // may write to it.
    const std::string img = dir / "v.img";
    std::system(("cp " + std::string(QV_DEFAULT_IMAGE) + " " + img).c_str());
    // The search starts again from the beginning after each replacement, so the path put in must
    // not contain IMG itself.
    for (size_t at; (at = change.find("IMG")) != std::string::npos;) change.replace(at, 3, img);
    // The export covers every command in `change`, which may be a chain. An empty change leaves a
    // plain copy.
    if (!change.empty()) EXPECT_EQ(std::system(("export MTOOLS_SKIP_CHECK=1; " + change).c_str()), 0) << change;
    return img;
}

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(EmulatorStartup, TheThrottleStickPowersOnLowOnTheSideOfTheStickMode) {
    struct Row {
        const char* mode;
        // 10000 stands for 100 %, so -10000 is the low end. The values are the same for each mode,
        // since the mode moves the throttle to another stick but not to another channel.
        std::vector<long> channels;  // CH1.. of the PPM model: AIL, ELE, THR, RUD, GEAR
    } rows[] = {
        {"2", {0, 0, -10000, 0, -10000}},
        {"1", {0, 0, -10000, 0, -10000}},
        {"4", {0, 0, -10000, 0, -10000}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("mode ") + r.mode);
        TempDir dir;
        // mtype prints tx.ini from the image, sed rewrites its mode line, and mcopy -o puts the
        // result back over the old file.
        const std::string img = image(dir, std::string("mtype -i IMG ::/tx.ini | sed 's/^mode=.*/mode=") + r.mode +
                                               "/' >" + dir / "tx.ini" + " && mcopy -o -i IMG " + dir / "tx.ini" +
                                               " ::/tx.ini");
        const auto res = run_emu("--headless --until 1 --image " + img + " --channels-log " + dir / "ch.log");
        EXPECT_EQ(res.status, 0) << res.out;
        // A throttle off its low end would raise the safety dialog, as the first row of the next
        // test shows.
        EXPECT_EQ(res.out.find("dialog at"), std::string::npos) << "the safety check passes\n" << res.out;
        const std::vector<long> ch = last_channels(read_file(dir / "ch.log"));
        // The iterator range below would run past the end if the log had fewer channels.
        ASSERT_GE(ch.size(), r.channels.size()) << read_file(dir / "ch.log");
        EXPECT_EQ(std::vector<long>(ch.begin(), ch.begin() + r.channels.size()), r.channels)
            << read_file(dir / "ch.log");
    }
}

TEST(EmulatorStartup, EachDialogTheFirmwareRaisesIsALineOnStderr) {
    struct Row {
        const char* name;
        const char* change;  // on the image
        const char* script;
        // The text is compared byte for byte, so the spelling has to match what the firmware
        // prints. The leading "s: " is the end of the time stamp.
        const char* line;
    } rows[] = {
        {"a throttle the script leaves up", "", "0 stick LEFT_V 0\n", "s: THR is 0%, safe value = -100%\n"},
        {"a missing module", "mdel -i IMG ::/protocol/PPM.mod", "",
         "s: Misisng protocol: protocol/PPM.mod\n"},
        {"a module built for another firmware",
         "mcopy -i IMG ::/protocol/PPM.mod m && dd if=/dev/zero of=m bs=4 count=1 conv=notrunc 2>/dev/null && "
         "mcopy -o -i IMG m ::/protocol/PPM.mod",
         "", "s: Protocol Mismatch: "},
        {"a battery below critical", "", "0.5 battery 5000\n", "s: Battery too low, can't save!\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        // The cd puts the scratch file m into the temporary directory. A row without a change runs
        // "true", because the && needs a command after it.
        const std::string img = image(dir, std::string("cd ") + dir / "" + " && " + (*r.change ? r.change : "true"));
        write_file(dir / "s.txt", r.script);
        const auto res = run_emu("--headless --until 1.5 --image " + img + " --script " + dir / "s.txt");
        EXPECT_EQ(res.status, 0) << res.out;
        EXPECT_EQ(count(res.out, r.line), 1u) << "once, though raised on every pass\n" << res.out;
    }
}

}  // namespace
