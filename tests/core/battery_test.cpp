// Battery warning with repetition and hysteresis, and the critical path.
#include <optional>

#include "battery.h"
#include "config/model.h"
#include "config/tx.h"
#include "music.h"
#include "support/board.h"
#include "support/buzzer.h"
#include "support/screen.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"

namespace {

using qvtest::PoweredBoard;

class Battery : public PoweredBoard {
  protected:
    void SetUp() override {
        ASSERT_TRUE(volume_.copy_default());
        volume_.fit();
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        SPIFlash_Init();
        SPIFlash_BlockWriteEnable(1);
        qvtest::start_screen();
        ASSERT_TRUE(FS_Init());
        CONFIG_LoadTx();
        CHAN_Init();
        BATTERY_Init();
        SOUND_Init();
        tones_.emplace();
        // Set after CONFIG_LoadTx, which would overwrite them. The tests rely on these figures:
        // thresholds of 7000 and 6200 mV and a repetition every 30 s.
        Transmitter.batt_alarm = 7000;
        Transmitter.batt_critical = 6200;
        Transmitter.batt_warning_interval = 30;
    }
    // The divider reads to within one ADC step (3.24 mV) of `mv` once the
    // DMA ring has gone round and the mixer's filter pass has run.
    void set_mv(u16 mv) {
        board().set_battery_mv(mv);
        run_for(sim::ms(2));
        ADC_Filter();
    }
    // Runs the 100 ms supervision for `seconds`.
    void supervise(u32 seconds) {
        // Ten rounds make a second. The check comes before the wait, so supervise(95) checks at 0,
        // 0.1 and so on up to 94.9 s.
        for (u32 i = 0; i < seconds * 10; ++i) {
            BATTERY_Check();
            run_for(sim::ms(100));
        }
    }
    // The battery tune's first note, e2.
    u32 alarms() const { return static_cast<u32>(tones_->count({1320})); }
    static bool flash_writable() { return !board().flash().write_protected(); }
    qvtest::Volume volume_;
    std::optional<qvtest::ToneLog> tones_;
};

TEST_F(Battery, WarningRepeatsEveryInterval) {
    set_mv(6990);
    supervise(95);
    EXPECT_EQ(alarms(), 4u);  // at 0, 30, 60 and 90 s
    EXPECT_EQ(BATTERY_Check() & BATTERY_WARNING, BATTERY_WARNING);
}

TEST_F(Battery, WarningWithIntervalZeroSoundsOnce) {
    Transmitter.batt_warning_interval = 0;
    set_mv(6990);
    // The same 95 s give four alarms with an interval of 30. An interval of 0 means no repetition,
    // not one at each check.
    supervise(95);
    EXPECT_EQ(alarms(), 1u);
}

TEST_F(Battery, WarningRearmsOnlyAbove200mVOverTheThreshold) {
    set_mv(6990);
    supervise(1);
    set_mv(7200);  // inside the hysteresis: still warned, no new alarm
    supervise(1);
    EXPECT_EQ(BATTERY_Check() & BATTERY_WARNING, BATTERY_WARNING);
    set_mv(6990);
    supervise(1);
    EXPECT_EQ(alarms(), 1u);
    // One millivolt above 7000 + 200 ends the warning, so the next drop sounds again. The whole
    // test lasts about five seconds, well under the 30 s interval, so repetition cannot account
    // for the second alarm.
    set_mv(7201);
    supervise(1);
    EXPECT_EQ(BATTERY_Check() & BATTERY_WARNING, 0);
    set_mv(6990);
    supervise(1);
    EXPECT_EQ(alarms(), 2u);
}

TEST_F(Battery, CriticalSavesOnceLocksTheFlashAndRecoversWithHysteresis) {
    CONFIG_ReadModel(1);
    // Makes the loaded model differ from its file, so that the critical path has something to
    // save.
    Model.num_channels = 9;
    set_mv(6100);
    // These are 50 checks below 6200 mV, and only the first may save.
    supervise(5);
    EXPECT_NE(volume_.type("models/model1.ini").find("\nnum_channels=9\n"), std::string::npos) << "model saved";
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // A probe set after the save: the checks that follow are still critical and must leave this
    // change unsaved, which the last line of the test confirms.
    ++Model.num_channels;
    EXPECT_NE(volume_.type("tx.ini").find("batt_alarm=7000\n"), std::string::npos) << "settings saved";
    EXPECT_TRUE(qvtest::dialog_shows("Battery too low,\ncan't save!"));
    EXPECT_FALSE(flash_writable());
    EXPECT_EQ(BATTERY_Check() & BATTERY_CRITICAL, BATTERY_CRITICAL);

    set_mv(6400);  // exactly critical + 200: still locked
    supervise(1);
    EXPECT_FALSE(flash_writable());
    // Just past 6200 + 200 = 6400 mV, where the critical state ends and the flash can be written
    // again.
    set_mv(6401);
    supervise(1);
    EXPECT_TRUE(flash_writable());
    EXPECT_EQ(BATTERY_Check() & BATTERY_CRITICAL, 0);
    EXPECT_TRUE(CONFIG_IsModelChanged()) << "saved again after the first critical reading";
}

}  // namespace
