// The telemetry alarm page: its message without telemetry, and the steps
// of an alarm limit by the range of its id.
#include "gui/open_page_fixture.h"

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

}  // namespace
