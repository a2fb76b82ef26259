// The telemetry store and its alarm engine, with the probe module image
// loaded as the protocol that reports telemetry on. Alarm tunes are told
// apart by their first note.
#include <vector>

#include "music.h"
#include "protocol/probe.h"
#include "protocol/protocol_fixture.h"
#include "support/buzzer.h"
#include "target/drivers/filesystems/file.h"
#include "telemetry.h"

namespace {

using qvtest::module_image;

// telem_alarm1 c1, telem_alarm2 d1, ..., telem_alarm4 f1.
constexpr const char* kTunes = "[telem_alarm1]\nc1=50\n[telem_alarm2]\nd1=50\n[telem_alarm4]\nf1=50\n";
enum : unsigned { ALARM1 = 524, ALARM2 = 588, ALARM4 = 698 };

class TelemetryAlarms : public qvtest::ProtocolFixture {
  protected:
    void SetUp() override {
        ProtocolFixture::SetUp();
        if (IsSkipped()) return;
        const std::string tunes = kTunes;
        files.put("media/sound.ini", std::vector<uint8_t>(tunes.begin(), tunes.end()));
        ASSERT_TRUE(FS_Init());
        SOUND_Init();
        serve(PROTOCOL_PPM, module_image("probe.mod"));
        Model.protocol = PROTOCOL_PPM;
        PROTOCOL_Load(1);
        probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_ON;
        std::memset(&Telemetry, 0, sizeof Telemetry);
        TELEMETRY_SetType(TELEM_TAZU);
        Transmitter.telem_alert_interval = 10;
        // The engine's times (next tune, next sweep) carry on from the last
        // test: each test starts well past them.
        static u32 start = 0;
        start += 1000000;
        msecs = start;
    }
    struct Tune {
        u32 at;  // ms since the run began
        unsigned hz;
    };
    // Main-loop passes every 10 ms for `ms`, the module writing `value` into
    // id 1 at every pass while `updating`; the tunes the passes started.
    std::vector<Tune> run(u32 ms, s32 value, bool updating = true) {
        std::vector<Tune> out;
        const u32 start = msecs;
        for (u32 t = 0; t < ms; t += 10) {
            msecs = msecs + 10;
            Telemetry.value[1] = value;
            if (updating) TELEMETRY_SetUpdated(1);
            TELEMETRY_Alarm();
            if (msec_callbacks & (1u << TIMER_SOUND)) {
                out.push_back({msecs - start, qvtest::buzzer_now().hz});
                SOUND_Stop();
            }
        }
        return out;
    }
    static void watch(int i, u8 above, s32 value, u8 threshold = 3) {
        Model.alarms[i] = {};
        Model.alarms[i].src = 1;
        Model.alarms[i].above = above;
        Model.alarms[i].value = value;
        Model.alarms[i].threshold = threshold;
    }
};

TEST_F(TelemetryAlarms, SoundsAfterTheConditionHeldThenOncePerInterval) {
    watch(0, 0, 100);
    const std::vector<Tune> t = run(25000, 150);
    ASSERT_EQ(t.size(), 3u);
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].hz, ALARM1);
        // First seen at the first evaluation (within 60 ms), then 3 s, then the interval.
        EXPECT_GE(t[i].at, 3000 + 10000 * i);
        EXPECT_LE(t[i].at, 3000 + 10070 * i + 70);
    }
    EXPECT_EQ(TELEMETRY_HasAlarm(1), 1);
}

TEST_F(TelemetryAlarms, DirectionAndLimit) {
    struct Row {
        u8 above;
        s32 reading;
        bool sounds;
    } rows[] = {{0, 101, true}, {0, 100, false}, {1, 100, true}, {1, 50, true}, {1, 101, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.above) << " " << r.reading);
        watch(0, r.above, 100, 0);
        EXPECT_EQ(!run(1000, r.reading).empty(), r.sounds);
        msecs = msecs + 20000;  // clear of the shared interval
    }
}

TEST_F(TelemetryAlarms, MutingSilencesUntilTheReadingRisesByTheLimitAgain) {
    watch(0, 0, 100, 0);
    ASSERT_EQ(run(500, 150).size(), 1u);
    TELEMETRY_MuteAlarm();
    EXPECT_EQ(Model.alarms[0].state, 2);
    EXPECT_TRUE(run(25000, 150).empty());
    EXPECT_EQ(Model.alarms[0].state, 0);  // the muted reading is below the limit
    EXPECT_TRUE(run(1000, 250).empty());  // 250 - 150 is not above 100
    EXPECT_EQ(run(1000, 251).size(), 1u);
    TELEMETRY_ResetAlarm(0);
    EXPECT_EQ(Model.alarms[0].mute_value, 0);
}

TEST_F(TelemetryAlarms, AReadingThatStopsComingEndsTheAlarm) {
    watch(0, 0, 100, 0);
    ASSERT_EQ(run(500, 150).size(), 1u);
    run(10000, 150, false);  // updated for 5 to 10 s after the last write
    EXPECT_EQ(Model.alarms[0].state, 0);
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    EXPECT_TRUE(run(20000, 150, false).empty());
}

TEST_F(TelemetryAlarms, TwoAlarmsShareOneTunePerInterval) {
    watch(0, 0, 100, 0);
    watch(1, 0, 50, 0);
    const std::vector<Tune> t = run(25000, 150);
    ASSERT_EQ(t.size(), 3u);  // not six
    for (const Tune& tune : t) EXPECT_TRUE(tune.hz == ALARM1 || tune.hz == ALARM2) << tune.hz;
}

TEST_F(TelemetryAlarms, LaterAlarmsOpenTheDialog) {
    watch(3, 0, 100, 0);
    ASSERT_EQ(run(1000, 150).size(), 1u);
    EXPECT_EQ(placeholder_log.telemetry_alarm_dialogs, 1u);
}

TEST_F(TelemetryAlarms, WithTelemetryOffNothingIsEvaluatedOrSwept) {
    probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_OFF;
    watch(0, 0, 100, 0);
    EXPECT_TRUE(run(1000, 150).empty());
    run(20000, 150, false);
    EXPECT_EQ(Telemetry.updated[0], 1u << 1);
    EXPECT_TRUE(TELEMETRY_IsUpdated(1));
}

TEST(TelemetryValues, DecodingPerType) {
    struct Row {
        const char* name;
        int type, idx;
        s32 raw, value;
    } rows[] = {
        {"TAZU temperature missing", TELEM_TAZU, 4, 255, 0},
        {"TAZU temperature", TELEM_TAZU, 5, 45, 45},
        {"TAZU negative temperature", TELEM_TAZU, 7, 0xfff6, -10},
        {"TAZU voltage", TELEM_TAZU, 1, 1326, 1326},
        {"DSM temperature", TELEM_DSM, 10, 0xffd8, -40},
        {"DSM missing mark", TELEM_DSM, 9, 0x7fff, 0},
        {"DSM raw all ones", TELEM_DSM, 1, -1, 0},
        {"Frsky RSSI", TELEM_FRSKY, 1, 60000, 60000},
        {"CRSF has no readers", TELEM_CRSF, 1, 5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::memset(&Telemetry, 0, sizeof Telemetry);
        TELEMETRY_SetType(r.type);
        Telemetry.value[r.idx] = r.raw;
        EXPECT_EQ(TELEMETRY_GetValue(r.idx), r.value);
    }
}

TEST(TelemetryValues, GpsFieldsAreNotMissingMarks) {
    std::memset(&Telemetry, 0, sizeof Telemetry);
    Telemetry.gps.altitude = 32767;
    Telemetry.gps.latitude = -1;
    Telemetry.gps.satcount = 9;
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_ALT), 32767);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_LAT), -1);
    EXPECT_EQ(TELEMETRY_GetValue(TELEM_GPS_SATCOUNT), 9);
}

}  // namespace
