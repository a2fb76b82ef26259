// The transmitter configuration list (its layout, stepping, limits and the
// fields each row writes) and the stick calibration session it opens.
#include <functional>

#include "gui/golden.h"
#include "gui/open_page_fixture.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

using sim::Button;

// Row indexes of the list, which must follow the order on the page. Section headings do not count:
// Stick mode is row 0 although it stands below a heading.
enum Row { MODE = 0, STICKS = 1, BATT = 5, DIMTIME = 10, DIMVAL = 11, PREALERT = 12, TEMP = 15, ALERT = 17 };

// Opens the configuration list on a cleared Transmitter with a few known settings. Tests select a
// row by its index, press keys and check the field behind it.
class TxConfigure : public qvtest::OpenPage {
  protected:
    void SetUp() override {
        OpenPage::SetUp();
        memset(&Transmitter, 0, sizeof Transmitter);
        Transmitter.mode = MODE_2;
        Transmitter.batt_alarm = 7000;
        // Both bytes hold 30, so a step that should write the low byte shows up as 0x1e1f, and a
        // change to the high byte would be seen.
        Transmitter.telem_alert_interval = 0x1e1e;
        open(PAGEID_TXCFG);
    }
    static void select(int row) {
        // Scrolls to the row if need be, then selects its first cell.
        GUI_SetSelected(GUI_ShowScrollableRowCol(&gui_objs.u.tx.scrollable, row, 0));
        GUI_RefreshScreen();
    }
};

TEST_F(TxConfigure, ListShowsSectionsOverTheirFirstRows) {
    EXPECT_EQ(text(0), "Configure");
    EXPECT_EQ(text(1), "  Generic settings");
    EXPECT_EQ(text(2), "Stick mode   [Mode 2  ]");  // selected
    EXPECT_EQ(text(3), "Sticks        Calibrate");
    EXPECT_EQ(text(4), "  Buzz settings");
    EXPECT_EQ(text(5), qvtest::glyphs("Buzz volume   Off"));
    select(ALERT);
    EXPECT_TRUE(qvtest::screen_shows("Alert intvl  [30      ]"));
    EXPECT_TRUE(qvtest::screen_shows("Length        Meter"));
    EXPECT_TRUE(qvtest::screen_shows("Temperature   Celsius"));
}

// Covers the ends of the ranges and the units. A long step from 8690 mV stops at 8700, and one
// step of the prealert from 0 is 5 seconds, stored as 5000. The temperature case starts with the
// feet bit set, which must survive.
TEST_F(TxConfigure, StepsStayInRangeAndWriteTheirFields) {
    struct Case {
        const char* name;
        int row;
        void (*before)();
        Button key;
        u32 hold_ms;  // past 500 for the long step
        bool (*check)();
        const char* shown;
    } cases[] = {
        {"battery alarm stays at its minimum", BATT, [] { Transmitter.batt_alarm = 6000; }, Button::Left, 100,
         [] { return Transmitter.batt_alarm == 6000; }, " 6.00V"},
        {"battery alarm long step stops at the maximum", BATT, [] { Transmitter.batt_alarm = 8690; }, Button::Right,
         550, [] { return Transmitter.batt_alarm == 8700; }, " 8.70V"},
        {"prealert from 0 in seconds, stored in ms", PREALERT, [] {}, Button::Right, 100,
         [] { return Transmitter.countdown_timer_settings.prealert_time == 5000; }, "00:05"},
        {"stick mode", MODE, [] {}, Button::Right, 100, [] { return Transmitter.mode == MODE_3; }, "Mode 3"},
        {"temperature sets its bit only", TEMP, [] { Transmitter.telem = TELEM_FEET; }, Button::Right, 100,
         [] { return Transmitter.telem == (TELEM_FEET | TELEM_FAHRENHEIT); }, "Fahren"},
        {"alert interval writes the low byte", ALERT, [] {}, Button::Right, 100,
         [] { return Transmitter.telem_alert_interval == 0x1e1f; }, "31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is set before the row is selected, so that the refresh in select shows the
        // starting value. Fields changed by earlier cases keep their values.
        c.before();
        select(c.row);
        hold(c.key, c.hold_ms);
        GUI_RefreshScreen();
        EXPECT_TRUE(c.check());
        EXPECT_TRUE(qvtest::screen_shows(c.shown));
    }
}

TEST_F(TxConfigure, DimmerTargetChangesOnlyWhileADimmerTimeIsSet) {
    Transmitter.auto_dimmer.timer = 5000;
    Transmitter.auto_dimmer.backlight_dim_value = 3;
    select(DIMTIME);
    tap(Button::Left);
    // One step is 5 seconds, so a single tap left turns 5000 into 0. That locks the dimmer target
    // at 3 until a tap right sets a time again.
    EXPECT_EQ(Transmitter.auto_dimmer.timer, 0u);
    select(DIMVAL);
    tap(Button::Right);
    EXPECT_EQ(Transmitter.auto_dimmer.backlight_dim_value, 3);
    select(DIMTIME);
    tap(Button::Right);
    select(DIMVAL);
    tap(Button::Right);
    EXPECT_EQ(Transmitter.auto_dimmer.backlight_dim_value, 4);
}

// The session runs inside the page's init, so the keys and the stick
// sweep are scheduled on the simulated board before ENTER opens it.
class Calibration : public TxConfigure {
  protected:
    void SetUp() override {
        TxConfigure::SetUp();
        // Fills in a calibration that the sweep cannot produce, so a session that stores nothing
        // can be told from one that does.
        for (StickCalibration& c : Transmitter.calibration) c = kOld;
        CHAN_Init();
        set_sticks(0);
        // These run periodically while the session holds the processor. TearDown clears both, so
        // they do not run on into the next test.
        CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
        CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
        select(STICKS);
    }
    void TearDown() override {
        CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
        CLOCK_ClearMsecCallback(LOW_PRIORITY);
        TxConfigure::TearDown();
    }
    // Every stick and the knob; half of them are wired reversed, so after
    // -50 % and +50 % each has seen both 2048 - 800 and 2048 + 800.
    static void set_sticks(int percent) {
        // Relies on the stick values running without gaps from 0 to Aux2.
        for (int s = 0; s <= static_cast<int>(sim::Stick::Aux2); ++s)
            board().set_stick(static_cast<sim::Stick>(s), percent);
    }
    // At `at_ms` after ENTER opened the page.
    static void at(u32 at_ms, std::function<void()> fn) { mcu().sched.at(now() + sim::ms(at_ms), std::move(fn)); }
    // The key stays down for 100 ms, so anything meant to follow the tap has to be scheduled later
    // than that.
    static void tap_at(u32 at_ms, Button b) {
        at(at_ms, [b] { board().press(b); });
        at(at_ms + 100, [b] { board().release(b); });
    }
    // ENTER on the Calibrate button; returns when the session has ended.
    static void open_session() { tap(Button::Enter); }
    static void expect_all(const StickCalibration& want) {
        for (const StickCalibration& c : Transmitter.calibration) {
            EXPECT_EQ(c.max, want.max);
            EXPECT_EQ(c.min, want.min);
            EXPECT_EQ(c.zero, want.zero);
        }
    }
    // The order is max, min, zero.
    static constexpr StickCalibration kOld = {3000, 1000, 2000};
};

TEST_F(Calibration, ExitBeforeAnyEnterKeepsTheOldCalibration) {
    tap_at(500, Button::Exit);
    open_session();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    expect_all(kOld);
}

// All steps are queued beforehand, since open_session returns when the session is over. The first
// Enter takes the centre at 2048, and the sweep to both sides gives 1248 and 2848. The second
// Enter ends the sweep and the third closes the final message.
TEST_F(Calibration, CentreThenSweepStoresTheNewRanges) {
    tap_at(500, Button::Enter);  // centred: 2048
    at(900, [] { set_sticks(-50); });
    at(1100, [] { set_sticks(50); });
    // The texts have to be checked from inside the schedule, because the session's screen is gone
    // once the test continues.
    at(1300, [] {
        set_sticks(0);
        EXPECT_TRUE(qvtest::screen_shows("Move sticks and knobs"));
        EXPECT_TRUE(qvtest::screen_shows("Radio is off"));
    });
    tap_at(1500, Button::Enter);
    at(1900, [] { EXPECT_TRUE(qvtest::screen_shows("Calibration done.")); });
    tap_at(2100, Button::Enter);
    open_session();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    expect_all({2848, 1248, 2048});
}

TEST_F(Calibration, PowerOffAbandonsTheSessionAndLeavesTheShutdownToTheMainLoop) {
    tap_at(500, Button::Enter);
    at(900, [] { set_sticks(-50); });
    // The power goes off with the centre taken and the sweep half done, so the unchanged old
    // values show that nothing is stored before the session is completed.
    at(1100, [] { board().set_power_switch(false); });
    open_session();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
    expect_all(kOld);
}

// Golden screens of the session's three steps, taken while it runs.
using GoldenCalibration = Calibration;

// Each picture is taken between two taps, 300 ms or more after the last key was released, so the
// screen shows the step the tap led to. The last tap is needed to end the session.
TEST_F(GoldenCalibration, EachStepOfTheSession) {
    at(300, [] { qvtest::check_golden("page_calib_centre"); });
    tap_at(500, Button::Enter);
    at(900, [] { qvtest::check_golden("page_calib_sweep"); });
    tap_at(1100, Button::Enter);
    at(1500, [] { qvtest::check_golden("page_calib_done"); });
    tap_at(1700, Button::Enter);
    open_session();
    EXPECT_EQ(PAGE_GetID(), PAGEID_TXCFG);
}

}  // namespace
