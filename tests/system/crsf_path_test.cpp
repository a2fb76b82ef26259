// The channel path through the CRSF image: the firmware boots from main, the
// protocol takes over the mixer's timing, and every 4 ms a frame carries the
// aileron stick on channel 1.
#include <vector>

#include "sim/observers/wired_frames.h"
#include "system/channel_path.h"

namespace {

struct Frame {
    sim::Time start;
    int ch1;
};

class CrsfPath : public qvtest::ChannelPath {
  protected:
    void SetUp() override {
        ChannelPath::SetUp();
        use_protocol("CRSF", "crsf_system.mod", 8);
        mcu().usart1.on_frame([this](sim::Time t, const std::vector<uint8_t>& b) {
            if (auto f = sim::decode_wired_frame(b)) frames.push_back({t, f->values[0]});
        });
    }
    std::vector<Frame> frames;
};

TEST_F(CrsfPath, StickReachesTheFramesAndTheProtocolPacesTheMixer) {
    board().set_stick(sim::Stick::RightH, 100);
    mcu().sched.at(sim::ms(700), [] { sim::board().set_stick(sim::Stick::RightH, -100); });
    uint64_t mixer_runs_at_600 = 0, mixer_runs_at_800 = 0;
    mcu().sched.at(sim::ms(600), [&] { mixer_runs_at_600 = dispatches(qvtest::kVecExti1); });
    mcu().sched.at(sim::ms(800), [&] { mixer_runs_at_800 = dispatches(qvtest::kVecExti1); });
    boot_until(sim::ms(1000));
    std::vector<Frame> window;
    for (const Frame& f : frames)
        if (f.start > sim::ms(600) && f.start < sim::ms(800)) window.push_back(f);
    ASSERT_EQ(window.size(), 50u);
    for (size_t i = 1; i < window.size(); ++i) EXPECT_EQ(window[i].start - window[i - 1].start, sim::us(4000));
    EXPECT_EQ(window.front().ch1, 1792);
    EXPECT_EQ(window.back().ch1, 192);
    // One mixer pass a frame: the 5 ms tick no longer starts any.
    EXPECT_EQ(mixer_runs_at_800 - mixer_runs_at_600, 50u);
}

}  // namespace
