// Power latch and switch debounce, backlight levels and the auto-dimmer.
#include "autodimmer.h"
#include "config/tx.h"
#include "support/board.h"
#include "target/drivers/backlight/backlight.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {

using qvtest::PoweredBoard;

// Checks the power switch debounce, the shutdown, the backlight steps and the auto-dimmer through
// what the simulated board shows: its latch, its light level and its pin modes. The fixture starts
// power, clock and backlight in that order. No main loop runs here, so the tests poll the switch
// and the dimmer themselves between slices of virtual time. Shutdown ends in a sim::Halt exception
// with status 0.
class Power : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        BACKLIGHT_Init();
    }
    // Polls the switch every 5 ms as the main loop does; returns the ms at
    // which a power-off request was reported, or 0.
    u32 poll_for(u32 ms) {
        for (u32 t = 0; t < ms; t += 5) {
            // The clock already stands at 100 ms or more after its start, so a reported time can
            // never be mistaken for the 0 that means no report.
            if (PWR_CheckPowerSwitch()) return CLOCK_getms();
            run_for(sim::ms(5));
        }
        return 0;
    }
};

TEST_F(Power, InitLatchesThePower) { EXPECT_TRUE(board().latched()); }

TEST_F(Power, SwitchMustReadOffForMoreThan99ms) {
    struct Row {
        const char* name;
        u32 off_ms;
        bool powers_off;
    } rows[] = {
        {"flicker 20 ms", 20, false},
        {"flicker 95 ms", 95, false},
        {"held off 150 ms", 150, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        board().set_power_switch(false);
        const u32 off_at = CLOCK_getms();
        // With 95 ms the last poll comes 90 ms after the switch went off, too early for a report.
        // With 150 ms the polls go past the 100 ms mark.
        const u32 reported = poll_for(r.off_ms);
        board().set_power_switch(true);
        EXPECT_EQ(reported != 0, r.powers_off);
        if (reported) {
            EXPECT_GE(reported - off_at, 100u);
        }
        EXPECT_EQ(poll_for(200), 0u);  // switching back on re-arms the debounce
    }
}

TEST_F(Power, ShutdownDarkensTheBacklightAndReleasesTheLatch) {
    // Full brightness first, so that the level 0 checked below must come from the shutdown.
    BACKLIGHT_Brightness(10);
    // Stays at -1 if the shutdown returns instead of halting.
    int status = -1;
    try {
        PWR_Shutdown();
    } catch (const sim::Halt& h) {
        status = h.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(board().latched());
    EXPECT_EQ(board().backlight_level(), 0);
    EXPECT_EQ(mcu().sysclk_hz, 8000000u);  // running from the internal oscillator
}

// The pin mode changes at both ends of the range: floating at 0, timer-driven from 1 to 9, and a
// plain output at 10. A brightness of 12 is held to level 10.
TEST_F(Power, BacklightLevels) {
    struct Row {
        u8 brightness;
        int level;
        sim::GpioPort::Kind pin;
    } rows[] = {
        {0, 0, sim::GpioPort::Kind::Floating},
        {1, 1, sim::GpioPort::Kind::AltFn},
        {5, 5, sim::GpioPort::Kind::AltFn},
        {9, 9, sim::GpioPort::Kind::AltFn},
        {10, 10, sim::GpioPort::Kind::Output},
        {12, 10, sim::GpioPort::Kind::Output},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int{r.brightness});
        BACKLIGHT_Brightness(r.brightness);
        EXPECT_EQ(board().backlight_level(), r.level);
        EXPECT_EQ(mcu().gpio[1].kind(1), r.pin);
    }
    // The last row left the pin as a plain output, so a middle level is set again before the duty
    // is read: 5 of 10 steps is 0.5.
    BACKLIGHT_Brightness(5);
    EXPECT_DOUBLE_EQ(mcu().tim3.pwm_duty(3), 0.5);
}

TEST_F(Power, AutoDimmerDimsAfterTheTimeoutAndAKeyPressRestores) {
    Transmitter.backlight = 7;
    // A timeout in milliseconds, then the level to dim to.
    Transmitter.auto_dimmer = {10000, 2};
    BACKLIGHT_Brightness(Transmitter.backlight);
    AUTODIMMER_Init();
    // 99 passes of 100 ms make 9.9 s, just short of the 10 s timeout; the 120 ms that follow carry
    // it to 10.02 s.
    for (int i = 0; i < 99; ++i) {
        run_for(sim::ms(100));
        AUTODIMMER_Update();
    }
    EXPECT_EQ(board().backlight_level(), 7);
    run_for(sim::ms(120));
    AUTODIMMER_Update();
    EXPECT_EQ(board().backlight_level(), 2);
    AUTODIMMER_Check();
    EXPECT_EQ(board().backlight_level(), 7);
}

TEST_F(Power, AutoDimmerNeverDimsToABrighterOrEqualLevel) {
    Transmitter.backlight = 3;
    // The dim level equals the normal one, so the light must stay at 3 although 5 s pass with a
    // timeout of 1 s.
    Transmitter.auto_dimmer = {1000, 3};
    BACKLIGHT_Brightness(Transmitter.backlight);
    AUTODIMMER_Init();
    for (int i = 0; i < 50; ++i) {
        run_for(sim::ms(100));
        AUTODIMMER_Update();
    }
    EXPECT_EQ(board().backlight_level(), 3);
}

}  // namespace
