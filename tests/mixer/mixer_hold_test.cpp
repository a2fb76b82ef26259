// Passes never run while the line list is being rewritten: requests made
// meanwhile wait for the release (on the simulated part).
#include "mixer.h"
#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {

using qvtest::PoweredBoard;

class MixerHoldTest : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        // Asks for a mixer pass every 5 ms, so the 20 ms waits below span about four requests.
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    }
};

TEST_F(MixerHoldTest, RequestsWhileHeldRunOnceAtTheRelease) {
    CLOCK_HoldMixer(1);
    const uint64_t before = dispatches(qvtest::kVecExti1);
    run_for(sim::ms(20));
    EXPECT_EQ(dispatches(qvtest::kVecExti1), before);
    CLOCK_HoldMixer(0);
    // One microsecond is far shorter than the period, so the extra dispatch is the waiting request
    // and not a new one. The requests of the held 20 ms have merged into a single pass.
    run_for(sim::us(1));
    EXPECT_EQ(dispatches(qvtest::kVecExti1), before + 1);
    run_for(sim::ms(20));
    EXPECT_GE(dispatches(qvtest::kVecExti1), before + 4);
}

TEST_F(MixerHoldTest, ListRewritesReleaseTheMixer) {
    Mixer none[1] = {};
    const uint64_t before = dispatches(qvtest::kVecExti1);
    EXPECT_EQ(MIXER_SetMixers(none, 0), 1);
    const u8 order[1] = {0};
    MIXER_ReorderMixers(Model.mixers, order, 1);
    run_for(sim::ms(20));
    // Both calls rewrite the list. Had either kept its hold, the count would stand still here.
    EXPECT_GE(dispatches(qvtest::kVecExti1), before + 4);
}

}  // namespace
