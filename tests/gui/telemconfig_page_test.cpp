// The telemetry alarm page: its message without telemetry, the steps of an
// alarm limit by the range of its id, and the row's selects with telemetry on.
#include "gui/open_page_fixture.h"
#include "gui/telemetry_on.h"

namespace {

TEST(TelemLimitStep, StepsFollowTheRangeAndNeverLeaveIt) {
    struct Case {
        const char* name;
        s32 value;
        int dir;
        s32 min, max;
        s32 want;
    } cases[] = {
        {"voltage: by 1", 125, 1, 0, 999, 126},
        {"voltage: long step 10", 125, 2, 0, 999, 135},
        {"rpm: by 50", 150, -1, 50, 100000, 100},
        {"rpm: never below its minimum", 50, -1, 50, 100000, 50},
        {"rssi at 1000 up by 10", 1000, 1, 0, 10000, 1010},
        {"rssi at 1000 down by 1", 1000, -1, 0, 10000, 999},
        {"receiver battery: by 100 long", 5000, -2, 0, 6000, 4900},
        {"g-force: from 0 downwards", 0, -1, -4000, 4000, -10},
        {"g-force: below 0 onwards", -10, -1, -4000, 4000, -20},
        {"g-force: snapped downwards", -15, -1, -4000, 4000, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PAGE_TelemLimitStep(c.value, c.dir, c.min, c.max), c.want);
    }
}

using TelemconfigPage = qvtest::OpenPage;

TEST_F(TelemconfigPage, WithoutTelemetryOnlyTheMessageShows) {
    const TelemetryAlarm before = Model.alarms[0];
    open(PAGEID_TELEMCFG);
    EXPECT_EQ(text(5), "Telemetry");
    EXPECT_EQ(text(6), "is not supported");
    EXPECT_EQ(memcmp(&before, &Model.alarms[0], sizeof before), 0);
}

class TelemconfigOn : public qvtest::TelemetryOn {
  protected:
    static void open_config() {
        PAGE_PushByID(PAGEID_MENU, 0);
        open(PAGEID_TELEMCFG);
    }
    // The first alarm's limit, wherever the page reopened.
    static void to_limit() {
        GUI_SetSelected(GUI_GetScrollableObj(&gui_objs.u.telemcfg.scrollable, 0, 2));
        GUI_RefreshScreen();
    }
};

TEST_F(TelemconfigOn, ASourceOnATypeWithoutRangesStaysAtNone) {
    load_type(TELEM_CRSF);
    open_config();
    step(sim::Button::Right);
    step(sim::Button::Left);
    EXPECT_EQ(Model.alarms[0].src, 0);
    EXPECT_EQ(text(1).substr(0, 6), "1[None");
}

// Limits from a model file that are off the steps or below the minimum are
// shown as they are; the first key brings them onto the id's range.
TEST_F(TelemconfigOn, DrawingLeavesTheAlarmsAndKeysStepWithinTheRange) {
    struct Case {
        const char* name;
        int type;
        u8 src;
        s32 value;
        sim::Button key;
        s32 want[3];  // after each of three keys
    } cases[] = {
        {"TAZU RPM never below its minimum", TELEM_TAZU, 8, 0, sim::Button::Left, {120, 120, 120}},
        {"TAZU RPM up onto the steps of 50", TELEM_TAZU, 8, 0, sim::Button::Right, {120, 150, 200}},
        {"DSM g-force down from 0", TELEM_DSM, 15, 0, sim::Button::Left, {-10, -20, -30}},
        {"DSM g-force snapped downwards", TELEM_DSM, 15, -15, sim::Button::Left, {-20, -30, -40}},
        {"DSM g-force up through 0", TELEM_DSM, 15, -15, sim::Button::Right, {-10, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_type(c.type);
        Model.alarms[0] = {};
        Model.alarms[0].src = c.src;
        Model.alarms[0].value = c.value;
        const TelemetryAlarm before = Model.alarms[0];
        open_config();
        for (int i = 0; i < 3; ++i) PAGE_Event(), GUI_RefreshScreen();
        EXPECT_EQ(memcmp(&before, &Model.alarms[0], sizeof before), 0);
        to_limit();
        for (s32 want : c.want) {
            step(c.key);
            EXPECT_EQ(Model.alarms[0].value, want);
        }
        PAGE_Pop();
        PAGE_Pop();
    }
}

}  // namespace
