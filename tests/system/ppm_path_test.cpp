// The first complete channel path: the firmware boots from main on the
// default volume, whose first model is a PPM plane; a stick moves, the mixer
// runs, and PA9 carries the pulse train the module image makes of the
// channels with the model file's protocol options.
#include <vector>

#include "system/channel_path.h"

namespace {

class PpmPath : public qvtest::ChannelPath {
  protected:
    void SetUp() override {
        ChannelPath::SetUp();
        use_image("PPM", "ppm_system.mod");
        mcu().gpio[0].listen([this](int pin, bool level) {
            if (pin == 9 && !level) pulse_starts.push_back(now());
        });
    }
    std::vector<sim::Time> pulse_starts;
};

TEST_F(PpmPath, StickPositionReachesThePin) {
    board().set_stick(sim::Stick::RightH, 100);
    board().set_stick(sim::Stick::LeftV, -100);  // the model's safety wants the throttle low
    boot_until(sim::ms(1000));
    EXPECT_STREQ(Model.name, "Plane PPM");
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    std::vector<sim::Time> frame;
    for (sim::Time t : pulse_starts)
        if (t > sim::ms(600) && t < sim::ms(900)) frame.push_back(t);
    ASSERT_GE(frame.size(), 10u);
    // Find a frame start: the gap after the final slot is the longest.
    size_t first = 1;
    while (first < frame.size() && frame[first] - frame[first - 1] < sim::us(5000)) ++first;
    ASSERT_LT(first + 7, frame.size());
    // 1500 us at centre, 500 a full stick: aileron, elevator, throttle, rudder.
    const double expected_us[] = {2000, 1500, 1000, 1500};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((frame[first + i + 1] - frame[first + i]) / 1000.0, expected_us[i], 1.0) << "slot " << i;
    // Six channel slots and the final one make the frame.
    EXPECT_NEAR((frame[first + 7] - frame[first]) / 1000.0, 22500.0, 0.001);
}

}  // namespace
