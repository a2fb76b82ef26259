// Whole firmware from main() over the simulated board: the power-off path.
#include "config/tx.h"
#include "music.h"
#include "placeholders.h"
#include "support/board.h"

int tazu_firmware_main(void);

namespace {

class Startup : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        placeholder_log = PlaceholderLog{};
    }
    void TearDown() override { Transmitter.music_shutdown = 0; }
    // Boots, turns the power switch off at `off_at`, returns when the latch
    // is released (the time of the release).
    sim::Time boot_and_power_off(sim::Time off_at) {
        mcu().sched.at(off_at, [] { sim::board().set_power_switch(false); });
        try {
            tazu_firmware_main();
        } catch (const sim::Halt& h) {
            EXPECT_EQ(h.status, 0) << h.why;
        }
        return now();
    }
};

TEST_F(Startup, PowerOffSavesOnceAndCutsThePowerAfterTheDebounce) {
    const sim::Time released = boot_and_power_off(sim::ms(1000));
    EXPECT_EQ(placeholder_log.model_saves, 1u);
    EXPECT_EQ(placeholder_log.tx_saves, 1u);
    EXPECT_EQ(placeholder_log.protocol_init_modules, 1u);
    EXPECT_GT(released, sim::ms(1100));
    EXPECT_LT(released, sim::ms(1110));
    EXPECT_EQ(placeholder_log.music_played[MUSIC_SHUTDOWN], 0u);
}

TEST_F(Startup, ShutdownTuneDelaysThePowerCutBy700ms) {
    Transmitter.music_shutdown = 1;
    const sim::Time released = boot_and_power_off(sim::ms(1000));
    EXPECT_EQ(placeholder_log.music_played[MUSIC_SHUTDOWN], 1u);
    EXPECT_GT(released, sim::ms(1800));
    EXPECT_LT(released, sim::ms(1810));
}

TEST_F(Startup, CriticalBatteryAtPowerOffSavesNothingMore) {
    board().set_battery_mv(5000);
    boot_and_power_off(sim::ms(1000));
    // The critical path saved once; the power-off path adds nothing.
    EXPECT_EQ(placeholder_log.model_saves, 1u);
    EXPECT_EQ(placeholder_log.low_batt_dialogs, 1u);
}

}  // namespace
