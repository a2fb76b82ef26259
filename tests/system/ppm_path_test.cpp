// The first complete channel path: the firmware boots from main with a model
// whose protocol is PPM; a stick moves, the mixer runs, and PA9 carries the
// pulse train the module image makes of the channels.
#include <vector>

#include "config/model.h"
#include "config/tx.h"
#include "mixer.h"
#include "placeholders.h"
#include "support/board.h"
#include "support/module_volume.h"

int tazu_firmware_main(void);

namespace {

class PpmPath : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.copy_default());
        PoweredBoard::SetUp();
        placeholder_log = PlaceholderLog{};
        saved_tx_ = Transmitter;
        // The image linked against this test binary, in place of the emulator's.
        files.put("protocol/PPM.mod", qvtest::read_bytes(QV_TEST_MODULES "/ppm_system.mod"));
        model_ = {};
        model_.protocol = PROTOCOL_PPM;
        model_.num_channels = 4;
        for (Limit& l : model_.limits) MIXER_SetDefaultLimit(&l);
        MIXER_InitMixer(&model_.mixers[0], 0);  // channel 1 from the aileron stick
        placeholder_model = &model_;
        mcu().gpio[0].listen([this](int pin, bool level) {
            if (pin == 9 && !level) pulse_starts.push_back(now());
        });
    }
    void TearDown() override {
        placeholder_model = nullptr;
        Transmitter = saved_tx_;
    }
    void boot_until(sim::Time off_at) {
        mcu().sched.at(off_at, [] { sim::board().set_power_switch(false); });
        try {
            tazu_firmware_main();
        } catch (const sim::Halt& h) {
            EXPECT_EQ(h.status, 0) << h.why;
        }
    }
    std::vector<sim::Time> pulse_starts;
    qvtest::ModuleVolume files;

  private:
    struct Model model_;
    Transmitter_t saved_tx_;
};

TEST_F(PpmPath, StickPositionReachesThePin) {
    board().set_stick(sim::Stick::RightH, 100);
    boot_until(sim::ms(1000));
    std::vector<sim::Time> frame;
    for (sim::Time t : pulse_starts)
        if (t > sim::ms(600) && t < sim::ms(900)) frame.push_back(t);
    ASSERT_GE(frame.size(), 10u);
    // Find a frame start: the gap after the final slot is the longest.
    size_t first = 1;
    while (first < frame.size() && frame[first] - frame[first - 1] < sim::us(5000)) ++first;
    ASSERT_LT(first + 5, frame.size());
    const double expected_us[] = {1900, 1500, 1500, 1500};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((frame[first + i + 1] - frame[first + i]) / 1000.0, expected_us[i], 1.0) << "slot " << i;
    EXPECT_NEAR((frame[first + 5] - frame[first]) / 1000.0, 22500.0, 0.001);
}

}  // namespace
