// Whole firmware from main() over the simulated board: the power-off path.
#include <optional>

#include "config/model.h"
#include "config/tx.h"
#include "music.h"
#include "protocol/protocol.h"
#include "support/board.h"
#include "support/buzzer.h"
#include "support/screen.h"
#include "support/module_volume.h"
#include "support/volume.h"

int tazu_firmware_main(void);

namespace {

class Startup : public qvtest::PoweredBoard {
  protected:
    void SetUp() override {
        ASSERT_TRUE(volume_.copy_default());
        // The model's module, linked against this test binary in place of the emulator's.
        const std::vector<uint8_t> ppm = qvtest::module_image("ppm_system.mod");
        ASSERT_TRUE(volume_.put("protocol/PPM.mod", std::string(ppm.begin(), ppm.end())));
        volume_.fit();
        PoweredBoard::SetUp();
        tones_.emplace();
    }
    // The default tunes: c1 e1 g1 c2 at start-up, c2 g1 e1 c1 at shutdown.
    int startup_tunes() const { return tones_->count({524, 660, 784, 1048}); }
    int shutdown_tunes() const { return tones_->count({1048, 784, 660, 524}); }
    std::optional<qvtest::ToneLog> tones_;
    // Changes a setting while the firmware runs, as a settings page would.
    static void at(sim::Time t, void (*change)()) { mcu().sched.at(t, change); }
    // Counts the level changes of the module-port pin PA9 from now on.
    static const int& count_pa9_edges() {
        static int edges;
        edges = 0;
        mcu().gpio[0].listen([](int pin, bool) { edges += pin == 9; });
        return edges;
    }
    qvtest::Volume volume_;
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

TEST_F(Startup, PowerOffSavesTheChangedModelAndCutsThePowerAfterTheDebounce) {
    board().set_stick(sim::Stick::LeftV, -100);  // throttle low: no safety dialog
    at(sim::ms(500), [] { Model.num_channels = 9; });
    const int& pa9_edges = count_pa9_edges();
    const sim::Time released = boot_and_power_off(sim::ms(1000));
    EXPECT_NE(volume_.type("models/model1.ini").find("\nnum_channels=9\n"), std::string::npos)
        << volume_.type("models/model1.ini");
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_GT(pa9_edges, 10) << "after the radio probe the model's protocol sends its pulses";
    EXPECT_FALSE(qvtest::dialog_on_screen()) << qvtest::screen_text();
    // The debounce, then the saves' flash programming.
    EXPECT_GT(released, sim::ms(1100));
    EXPECT_LT(released, sim::ms(1200));
    EXPECT_EQ(startup_tunes(), 1);
    EXPECT_EQ(shutdown_tunes(), 0);
}

TEST_F(Startup, ChangedSettingsAreWrittenAtPowerOff) {
    at(sim::ms(500), [] { Transmitter.contrast = 8; });
    boot_and_power_off(sim::ms(1000));
    EXPECT_NE(volume_.type("tx.ini").find("\ncontrast=8\n"), std::string::npos) << volume_.type("tx.ini");
    EXPECT_EQ(volume_.fsck().status, 0) << volume_.fsck().out;
}

TEST_F(Startup, ShutdownTuneDelaysThePowerCutBy700ms) {
    ASSERT_TRUE(volume_.put("tx.ini", "music_shutdown=1\n"));
    volume_.fit();
    cm3_host_power_on();
    tones_.emplace();
    const sim::Time released = boot_and_power_off(sim::ms(1000));
    EXPECT_EQ(shutdown_tunes(), 1);
    EXPECT_GT(released, sim::ms(1800));
    EXPECT_LT(released, sim::ms(1810));
}

TEST_F(Startup, CriticalBatteryAtPowerOffSavesNothingMore) {
    board().set_stick(sim::Stick::LeftV, -100);  // no safety dialog in front of the warning
    board().set_battery_mv(5000);
    boot_and_power_off(sim::ms(1000));
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_TRUE(qvtest::dialog_shows("Battery too low,\ncan't save!"));
}

}  // namespace

namespace {

TEST_F(Startup, AnUnformattedVolumeTurnsTheTransmitterIntoAUsbDisk) {
    sim::fit_flash(*sim::flash_chip_for(0xEF4017), std::make_shared<sim::FlashStore>(8u << 20));
    cm3_host_power_on();
    const int& pa9_edges = count_pa9_edges();
    const sim::Time released = boot_and_power_off(sim::ms(1000));
    EXPECT_TRUE(board().usb_connected());
    EXPECT_LT(pa9_edges, 3) << "no radio probe, no protocol start";
    EXPECT_GT(released, sim::ms(1000)) << "the power switch is still watched";
    EXPECT_EQ(sim::flash_store().logical(0, 512), std::vector<uint8_t>(512, 0))
        << "the volume is left alone: nothing is saved";
}

}  // namespace
