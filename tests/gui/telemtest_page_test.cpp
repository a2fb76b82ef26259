// The telemetry monitor: the screen of each telemetry type and the GPS
// screen (golden), stale and alarming values in the negative style, the
// keys that switch screens, mute and reset, and redraws that touch only what
// changed.
#include "gui/golden.h"
#include "gui/telemetry_on.h"
#include "pages/text/pagemem.h"

namespace {

using qvtest::receive;
using sim::Button;

// Works on the telemetry store directly: a test fills it with received values, opens the monitor,
// lets page events redraw it and reads back the text and the negative marks. SetUp of the base
// class has loaded the TAZU type, so tests for another type load that first.
class TelemMonitor : public qvtest::TelemetryOn {
  protected:
    // Through the main menu, as a pilot gets there: no quick-page cycling.
    static void open_monitor() {
        // The menu stays beneath the monitor, so leaving the monitor leads there and a full
        // clean-up takes two pops.
        PAGE_PushByID(PAGEID_MENU, 0);
        open(PAGEID_TELEMMON);
    }
    // Two update sweeps over 5 s apart: what was received before is stale.
    static void go_stale() {
        // The first sweep takes in what has been received so far, and the second, 100 ms past the
        // limit, finds it not renewed. A value received after this call counts as fresh again.
        TELEMETRY_Alarm();
        run_for(sim::ms(5100));
        TELEMETRY_Alarm();
    }
    // A value box carries the negative style's mark at column x of line y.
    static bool negative(int y, int x) { return line(y)[static_cast<size_t>(x)] == ']'; }
};

// Raw temperatures are 20 above the Celsius shown, so 45 reads 25C and 10 reads -10C. Voltages are
// in tenths.
void fill_tazu() {
    receive(TELEM_TAZU_TEMP1, 45);   // 25C
    receive(TELEM_TAZU_VOLT1, 118);  // 11.8V
    receive(TELEM_TAZU_RPM1, 3120);
    receive(TELEM_TAZU_TEMP2, 255);  // no reading: 0C
    receive(TELEM_TAZU_VOLT2, 74);
    receive(TELEM_TAZU_RPM2, 120);
    receive(TELEM_TAZU_TEMP3, 10);  // -10C
    receive(TELEM_TAZU_VOLT3, 999);
    // Temp4 never received: it shows negative.
}

// The array is indexed by the telemetry id itself, so its order must follow the ids and it must
// reach as far as TELEM_DSM_FLOG_TEMP1.
void fill_dsm() {
    const s32 values[] = {0, 3, 12, 0, 999, 7, 1, 495, 1180, 9500, 60};
    for (int id = TELEM_DSM_FLOG_FADESA; id <= TELEM_DSM_FLOG_TEMP1; ++id) receive(id, values[id]);
}

void fill_frsky() {
    receive(TELEM_FRSKY_RSSI, 90);
    receive(TELEM_FRSKY_VOLT1, 120);
    receive(TELEM_FRSKY_VOLT2, 1326);
    receive(TELEM_FRSKY_LQI, 100);
    receive(TELEM_FRSKY_LRSSI, -62);
}

void fill_gps() {
    Telemetry.gps.latitude = (52 * 3600 + 30 * 60 + 7) * 1000 + 250;  // 52 30' 07.250" N
    // Positions are in thousandths of an arc second, and a negative longitude is west: here 13
    // degrees 24 minutes W.
    Telemetry.gps.longitude = -(13 * 3600 + 24 * 60) * 1000;
    Telemetry.gps.altitude = 120500;
    Telemetry.gps.velocity = 12000;  // 43.2 km/h
    // Date and time share one word: seconds from bit 0, minutes from 6, hours from 12, day from
    // 17, month from 22 and years since 2000 from 26. This one reads 14:05:09 2026-12-24.
    Telemetry.gps.time = 14u << 12 | 5u << 6 | 9u | 24u << 17 | 12u << 22 | 26u << 26;
    for (int id = TELEM_GPS_LAT; id <= TELEM_GPS_TIME; ++id) TELEMETRY_SetUpdated(id);
}

using GoldenTelemetryMonitor = TelemMonitor;

TEST_F(GoldenTelemetryMonitor, TheScreenOfEachTypeAndTheGpsScreen) {
    struct Scene {
        const char* name;
        int type;
        void (*fill)();
        bool gps;
    } scenes[] = {
        {"page_telemmon_tazu", TELEM_TAZU, fill_tazu, false},
        {"page_telemmon_dsm", TELEM_DSM, fill_dsm, false},
        {"page_telemmon_frsky", TELEM_FRSKY, fill_frsky, false},
        {"page_telemmon_gps", TELEM_FRSKY, fill_gps, true},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        // Loading the type clears the store, so the values must be filled in afterwards.
        load_type(s.type);
        s.fill();
        open_monitor();
        if (s.gps) tap(Button::Right);
        events();
        qvtest::check_golden(s.name);
        // The monitor reopens on the screen last shown, so the GPS scene switches back before it
        // leaves.
        if (s.gps) tap(Button::Left);
        PAGE_Pop();
        PAGE_Pop();
    }
}

TEST_F(TelemMonitor, StaleValuesAreNegativeAndAnAlarmFlashesOneRefreshInFour) {
    fill_tazu();
    Model.alarms[0].src = TELEM_TAZU_VOLT1;
    Model.alarms[0].state = 1;  // sounding
    open_monitor();
    std::string volt1, temp1, temp4;
    // Eight refreshes cover two full flash periods: the alarming voltage turns negative on the
    // fourth and the eighth. TEMP1 is fresh and stays normal, while TEMP4 was never received and
    // stays negative.
    for (int i = 0; i < 8; ++i) {
        events();
        volt1 += negative(1, 9) ? '-' : '+';
        temp1 += negative(1, 2) ? '-' : '+';
        temp4 += negative(4, 2) ? '-' : '+';
    }
    EXPECT_EQ(volt1, "+++-+++-");
    EXPECT_EQ(temp1, "++++++++");
    EXPECT_EQ(temp4, "--------");
    EXPECT_EQ(text(1), "1 25C    ]11.8V 3120");  // the eighth refresh

    go_stale();
    receive(TELEM_TAZU_TEMP1, 46);
    events();
    // TEMP1 was received again after the sweeps and loses its mark, while the voltage and RPM are
    // stale.
    EXPECT_EQ(text(1), "1 26C    ]11.8V ]3120");
}

TEST_F(TelemMonitor, ARefreshRedrawsOnlyWhatChangedAndWritesNoRecord) {
    fill_tazu();
    open_monitor();
    events();
    const TelemetryAlarm alarms_before = Model.alarms[0];
    // The struct keyword is needed because the variable Telemetry hides the type of the same name.
    const struct Telemetry store_before = Telemetry;
    PAGE_Event();
    // The event before drew the whole page, so a second one with the same values must send nothing
    // to the display. The two comparisons below show that drawing changes neither the alarm nor
    // the store.
    EXPECT_EQ(transfers_of_refresh(), 0u);
    EXPECT_EQ(memcmp(&alarms_before, &Model.alarms[0], sizeof alarms_before), 0);
    EXPECT_EQ(memcmp(&store_before, &Telemetry, sizeof store_before), 0);

    receive(TELEM_TAZU_RPM1, 120);
    PAGE_Event();
    EXPECT_EQ(transfers_of_refresh(), 2u);  // the changed cells only: an address and a burst
    // The shorter number is padded on the left, so the leading 3 of 3120 is wiped.
    EXPECT_EQ(text(1), "1 25C    11.8V  120");
}

// Right on the GPS screen and Left on the basic screen have nowhere further to go and leave the
// screen as it is. Closing the page on the GPS screen makes it reopen there.
TEST_F(TelemMonitor, RightAndLeftSwitchScreensAndTheLastOneIsShownAgain) {
    fill_tazu();
    open_monitor();
    EXPECT_EQ(text(0), "  Temp   Volt   RPM   ->");
    tap(Button::Right);
    events();
    EXPECT_EQ(text(0), "                  GPS <-");
    EXPECT_EQ(text(1), "Latitude:");
    tap(Button::Right);
    EXPECT_EQ(text(1), "Latitude:");
    PAGE_Pop();
    open(PAGEID_TELEMMON);
    EXPECT_EQ(text(1), "Latitude:");
    tap(Button::Left);
    GUI_RefreshScreen();
    EXPECT_EQ(text(0), "  Temp   Volt   RPM   ->");
    tap(Button::Left);
    GUI_RefreshScreen();
    EXPECT_EQ(text(1).substr(0, 5), "1 25C");
}

TEST_F(TelemMonitor, TheGpsRowCutByTheScreenEdgeIsRefreshedToo) {
    fill_gps();
    open_monitor();
    tap(Button::Right);
    events();
    EXPECT_EQ(text(9), "Time:");
    EXPECT_EQ(text(10), "14:05:09 2026-12-24");
    // Seconds are the lowest bits of the packed time, so adding 1 turns 09 into 10. The value is
    // not marked as updated, so the redraw has to notice the change in the value itself.
    Telemetry.gps.time += 1;
    events();
    EXPECT_EQ(text(10), "14:05:10 2026-12-24");
    go_stale();
    events();
    EXPECT_TRUE(negative(10, 0)) << line(10);
}

// Muting moves an alarm from state 1, sounding, to state 2. Enter does so without leaving the
// page, and holding Up asks the protocol for one reset however long the key stays down.
TEST_F(TelemMonitor, EnterOrExitMutesTheAlarmsAndAHeldUpResetsTheValues) {
    open_monitor();
    Model.alarms[1].src = TELEM_TAZU_VOLT1;
    Model.alarms[1].state = 1;
    tap(Button::Enter);
    EXPECT_EQ(Model.alarms[1].state, 2);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);

    hold(Button::Up, 900);  // repeats stopped: one reset
    EXPECT_EQ(probe_calls[PROTOCMD_TELEMETRYRESET], 1u);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);

    Model.alarms[1].state = 1;
    // Press and release are checked apart: the press mutes the alarm and the page stays, and the
    // release then returns to the menu.
    board().press(Button::Exit);
    scan_for(100);
    EXPECT_EQ(Model.alarms[1].state, 2);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TELEMMON);
    board().release(Button::Exit);
    scan_for(100);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

TEST_F(TelemMonitor, WithTelemetryOffOnlyTheMessageShowsAndTheBasicScreenReturns) {
    open_monitor();
    tap(Button::Right);  // the GPS screen, remembered
    PAGE_Pop();
    // The page asks for the state when it opens, so changing the answer is enough and the protocol
    // need not be loaded again.
    probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_OFF;
    open(PAGEID_TELEMMON);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(text(10), "Telemetry");
    EXPECT_EQ(text(11), "is turned off");
    tap(Button::Right);
    events();
    EXPECT_EQ(text(10), "Telemetry");
    PAGE_Pop();
    probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_ON;
    open(PAGEID_TELEMMON);
    // The GPS screen was the last one shown, but opening the page with telemetry off has put the
    // choice back to the basic screen.
    EXPECT_EQ(text(0), "  Temp   Volt   RPM   ->");
}

// Redrawing a value blanks its whole box: no box may reach the next label.
TEST_F(TelemMonitor, DsmValuesRedrawnKeepTheLabelsBesideThem) {
    load_type(TELEM_DSM);
    fill_dsm();
    open_monitor();
    events();
    EXPECT_EQ(text(0), "Telemetry monitor DSM ->");
    receive(TELEM_DSM_FLOG_FADESB, 1);
    receive(TELEM_DSM_FLOG_TEMP1, -40);
    receive(TELEM_DSM_FLOG_VOLT2, 5);
    events();
    // The six characters from column 12 hold the value's box and the first letter of the next
    // label, so a box one column too wide would wipe the F.
    EXPECT_EQ(text(1).substr(12, 6), "1    F");
    EXPECT_EQ(text(3).substr(0, 15), "Temp -40C   RxV");
    EXPECT_EQ(text(4).substr(0, 15), "Bat  0.05V  RPM");
}

}  // namespace
