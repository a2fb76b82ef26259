// The first complete channel path: the firmware boots from main with a model
// whose protocol is PPM; a stick moves, the mixer runs, and PA9 carries the
// pulse train the module image makes of the channels.
#include <vector>

#include "system/channel_path.h"

namespace {

class PpmPath : public qvtest::ChannelPath {
  protected:
    void SetUp() override {
        ChannelPath::SetUp();
        use_protocol(PROTOCOL_PPM, "PPM", "ppm_system.mod", 4);
        mcu().gpio[0].listen([this](int pin, bool level) {
            if (pin == 9 && !level) pulse_starts.push_back(now());
        });
    }
    std::vector<sim::Time> pulse_starts;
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
