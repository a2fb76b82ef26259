// A permanent timer from outside: it counts while its switch is on and the
// model saved at power-off keeps its total.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/emu_run.h"

namespace {

using qvtest::run_emu;
using qvtest::TempDir;
using qvtest::volume_file;

TEST(EmulatorTimers, PermanentTimerTotalIsSavedWithTheModel) {
    TempDir dir;
    const std::string img = dir / "v.img";
    std::string model = volume_file(QV_DEFAULT_IMAGE, "models/model1.ini");
    ASSERT_NE(model.find("[timer1]"), std::string::npos);
    // No start-up safety check: timers stand still while the protocol waits for it.
    if (const size_t at = model.find("[safety]\nTHR=min\n"); at != std::string::npos) model.erase(at, 17);
    model += "[timer2]\ntype=permanent\nsrc=GEAR1\nval=5000\n";
    ASSERT_TRUE(qvtest::default_image_with(img, {{"models/model1.ini", model}}));
    // GEAR1 on from 1 s to 3 s: two seconds more.
    qvtest::write_file(dir / "s.txt", "1 switch GEAR 1\n3 switch GEAR 0\n");
    const qvtest::EmuRun r = run_emu("--headless --until 4 --image " + img + " --script " + dir / "s.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string saved = volume_file(img, "models/model1.ini");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(saved, m, std::regex("\\[timer2\\]\ntype=permanent\nsrc=GEAR1\nval=([0-9]+)\n")))
        << saved;
    EXPECT_NEAR(std::stoi(m[1]), 7000, 200);
}

}  // namespace
