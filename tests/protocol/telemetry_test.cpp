// The telemetry store and its alarm engine, with the probe module image
// loaded as the protocol that reports telemetry on. Alarm tunes are told
// apart by their first note.
#include <vector>

#include "music.h"
#include "pages/text/pages.h"
#include "protocol/probe.h"
#include "protocol/protocol_fixture.h"
#include "support/buzzer.h"
#include "target/drivers/filesystems/file.h"
#include "telemetry.h"

namespace {

using qvtest::module_image;

// telem_alarm1 c1, telem_alarm2 d1, ..., telem_alarm4 f1.
constexpr const char* kTunes = "[telem_alarm1]\nc1=50\n[telem_alarm2]\nd1=50\n[telem_alarm3]\ne1=50\n[telem_alarm4]\nf1=50\n";
// Buzzer frequencies in Hz of the first notes c1, d1 and f1 in kTunes, by which a test knows whose
// tune it heard.
enum : unsigned { ALARM1 = 524, ALARM2 = 588, ALARM4 = 698 };

// Drives TELEMETRY_Alarm with a hand-stepped clock. A test sets up alarms with watch, then calls
// run, which plays the module and the main loop and returns the tunes that started.
class TelemetryAlarms : public qvtest::ProtocolFixture {
  protected:
    void SetUp() override {
        ProtocolFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to leave by
        // itself.
        if (IsSkipped()) return;
        const std::string tunes = kTunes;
        files.put("media/sound.ini", std::vector<uint8_t>(tunes.begin(), tunes.end()));
        ASSERT_TRUE(FS_Init());
        SOUND_Init();
        // The probe image stands under the PPM protocol's file name, so it must be in place before
        // PROTOCOL_Load looks for it.
        serve(PROTOCOL_PPM, module_image("probe.mod"));
        Model.protocol = PROTOCOL_PPM;
        PROTOCOL_Load(1);
        // With any other state set here the alarm tests could stay silent for the wrong reason;
        // the telemetry-off test shows that nothing is evaluated then.
        probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_ON;
        TELEMETRY_SetType(TELEM_TAZU);
        // In seconds: tunes are at least 10000 ms apart, whichever alarm asks for them.
        Transmitter.telem_alert_interval = 10;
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
            // The value is written even when not updating, so a test can keep a reading over its
            // limit while only the update mark is withheld.
            Telemetry.value[1] = value;
            if (updating) TELEMETRY_SetUpdated(1);
            TELEMETRY_Alarm();
            // A pending sound callback means a tune has started. Stopping it at once clears the
            // way for the next, so each tune is recorded once with its first note.
            if (msec_callbacks & (1u << TIMER_SOUND)) {
                out.push_back({msecs - start, qvtest::buzzer_now().hz});
                SOUND_Stop();
            }
        }
        return out;
    }
    // Makes alarm i watch telemetry id 1, starting from a cleared entry so no state or muted
    // reading carries over. With above at 0 it sounds for readings greater than value, with 1 for
    // readings at or below it. The threshold is the time in seconds the condition must hold.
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
    // The tunes fall near 3, 13 and 23 s; a fourth would be due at 33 s, after the run ends.
    const std::vector<Tune> t = run(25000, 150);
    ASSERT_EQ(t.size(), 3u);
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].hz, ALARM1);
        // First seen at the first evaluation (within 60 ms), then 3 s, then the interval.
        EXPECT_GE(t[i].at, 3000 + 10000 * i);
        // Each interval may run up to 70 ms late because alarms are not evaluated at every pass,
        // and the delays add up: the third tune may come as late as 23210 ms.
        EXPECT_LE(t[i].at, 3000 + 10070 * i + 70);
    }
    EXPECT_EQ(TELEMETRY_HasAlarm(1), 1);
}

// The limit itself belongs to one side only: a reading of 100 sounds with above at 1 and not with
// 0.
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
    // Two and a half intervals with the condition still true, so only the muting can explain the
    // silence.
    EXPECT_TRUE(run(25000, 150).empty());
    EXPECT_EQ(Model.alarms[0].state, 0);  // the muted reading is below the limit
    EXPECT_TRUE(run(1000, 250).empty());  // 250 - 150 is not above 100
    // 251 - 150 = 101, the first rise that exceeds the limit of 100.
    EXPECT_EQ(run(1000, 251).size(), 1u);
    // The muted reading went on counting after the state returned to 0; resetting the alarm clears
    // it.
    TELEMETRY_ResetAlarm(0);
    EXPECT_EQ(Model.alarms[0].mute_value, 0);
}

TEST_F(TelemetryAlarms, AReadingThatStopsComingEndsTheAlarm) {
    watch(0, 0, 100, 0);
    ASSERT_EQ(run(500, 150).size(), 1u);
    run(10000, 150, false);  // updated for 5 to 10 s after the last write
    EXPECT_EQ(Model.alarms[0].state, 0);
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    // The stored value is still 150, over the limit, but a value without an update mark starts no
    // tune.
    EXPECT_TRUE(run(20000, 150, false).empty());
}

// A reading of 150 meets both limits. The interval is common to all alarms, so 25 s hold three
// tunes in total, and either alarm may have started each.
TEST_F(TelemetryAlarms, TwoAlarmsShareOneTunePerInterval) {
    watch(0, 0, 100, 0);
    watch(1, 0, 50, 0);
    const std::vector<Tune> t = run(25000, 150);
    ASSERT_EQ(t.size(), 3u);  // not six
    for (const Tune& tune : t) EXPECT_TRUE(tune.hz == ALARM1 || tune.hz == ALARM2) << tune.hz;
}

// The menu is pushed over the main page. The third alarm leaves it open, while the fourth returns
// to the main page.
TEST_F(TelemetryAlarms, OnlyTheLaterAlarmsStepBackAPage) {
    PAGE_PushByID(PAGEID_MENU, 0);
    watch(2, 0, 100, 0);
    ASSERT_EQ(run(1000, 150).size(), 1u);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
    // The third alarm's condition would still hold and could take the next tune in place of the
    // fourth.
    Model.alarms[2] = {};
    msecs = msecs + 20000;  // clear of the shared interval
    watch(3, 0, 100, 0);
    ASSERT_EQ(run(1000, 150).size(), 1u);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAIN);
}

TEST_F(TelemetryAlarms, WithTelemetryOffNothingIsEvaluatedOrSwept) {
    probe_answers[PROTOCMD_TELEMETRYSTATE] = PROTO_TELEM_OFF;
    watch(0, 0, 100, 0);
    EXPECT_TRUE(run(1000, 150).empty());
    run(20000, 150, false);
    // Just the bit of id 1 is left, set by the first run. It outlives 20 s without updates, far
    // beyond the 5 to 10 s after which it would be dropped with telemetry on.
    EXPECT_EQ(Telemetry.updated[0], 1u << 1);
    EXPECT_TRUE(TELEMETRY_IsUpdated(1));
}

// Negative readings arrive as 16-bit patterns: 0xfff6 is 65526, and less 65536 that is -10. The
// same width is not sign-extended for every type, as the Frsky 60000 shows. Marks for a missing
// reading, such as 255 or 0x7fff, come back as 0.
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

// 32767 and -1 are read as missing in the DSM rows above, but for altitude and latitude they are
// real values and must pass unchanged.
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

namespace {

// Decimals are dropped as the number grows, to keep about three digits: 12.34 becomes 12.3 and
// 123.45 becomes 123. Zero loses its decimals altogether. The last row is the smallest 32-bit
// value, whose sign cannot simply be flipped.
TEST(TelemetryValues, NumberText) {
    struct Row {
        s32 value;
        u8 decimals;
        char unit;
        const char* text;
    } rows[] = {
        {5, 2, 'V', "0.05V"}, {123, 2, 'V', "1.23V"}, {1234, 2, 'V', "12.3V"}, {12345, 2, 'V', "123V"},
        {0, 2, 'V', "0V"},    {-5, 2, 'V', "-0.05V"}, {196, 1, 'A', "19.6A"}, {1234, 1, 'A', "123A"},
        {42, 0, 0, "42"},     {-2147483647 - 1, 0, 0, "-2147483648"},
    };
    for (const Row& r : rows) {
        char s[24];
        EXPECT_STREQ(TELEMETRY_NumberStr(s, r.value, r.decimals, r.unit), r.text) << r.value;
    }
}

// TAZU temperatures carry an offset of 20: 45 is 25C, and 25 * 9 / 5 + 32 = 77F, while 0 stays 0C.
// Digits are cut, not rounded, so 13.26 V reads 13.2V. GPS altitude is in millimetres; in feet,
// 2000000000 * 3.28 no longer fits 32 bits before it is divided by 1000.
TEST(TelemetryValues, TextsPerType) {
    struct Row {
        int type, idx;
        u8 units;
        s32 value;
        const char* text;
    } rows[] = {
        {TELEM_TAZU, 4, 0, 0, "0C"},          {TELEM_TAZU, 4, 0, 45, "25C"},
        {TELEM_TAZU, 4, TELEMUNIT_FAREN, 45, "77F"},
        {TELEM_TAZU, 1, 0, 126, "12.6V"},     {TELEM_TAZU, 8, 0, 30600, "30600"},
        {TELEM_DSM, 11, 0, 100, "19.6A"},     {TELEM_DSM, 11, 0, 32767, "6448A"},  // past 32 bits before the division
        {TELEM_DSM, 11, 0, -32768, "-6448A"}, {TELEM_DSM, 13, 0, 1234, "123m"},
        {TELEM_DSM, 13, TELEMUNIT_FEET, 100, "32.8'"}, {TELEM_DSM, 10, TELEMUNIT_FAREN, -40, "-40F"},
        {TELEM_FRSKY, 2, 0, 1326, "13.2V"},   {TELEM_FRSKY, 5, 0, -90, "-90d"},
        {TELEM_CRSF, 1, 0, 5, ""},
        {TELEM_TAZU, TELEM_GPS_ALT, 0, -1500, "-1.500m"},
        {TELEM_TAZU, TELEM_GPS_ALT, TELEMUNIT_FEET, 2000000000, " 6560000.000ft"},
        {TELEM_TAZU, TELEM_GPS_SPEED, 0, 10000, "36.000km/h"},
        {TELEM_TAZU, TELEM_GPS_SPEED, TELEMUNIT_FEET, 10000, "22.370mph"},
        {TELEM_TAZU, TELEM_GPS_LAT, 0, -(51 * 3600 + 30 * 60 + 15) * 1000 - 250, "S  51\xc2\xb0 30' 15.250\""},
        {TELEM_TAZU, TELEM_GPS_TIME, 0, (24 << 26) | (12 << 22) | (24 << 17) | (14 << 12) | (5 << 6) | 9,
         "14:05:09 2024-12-24"},
        {TELEM_TAZU, TELEM_GPS_HEADING, 0, 1234, "123"},
    };
    // Transmitter is global, so the unit setting is put back for later tests. The checks in the
    // loop do not end the test on failure, so the restore is reached.
    const u8 saved = Transmitter.telem;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << "/" << r.idx << " " << r.value);
        TELEMETRY_SetType(r.type);
        Transmitter.telem = r.units;
        char s[40];
        EXPECT_STREQ(TELEMETRY_GetValueStrByValue(s, r.idx, r.value), r.text);
    }
    Transmitter.telem = saved;
}

// Limits are in raw units: the DSM current minimum of -762 is about -150 A at the scale where 100
// reads 19.6A. A type without readers gives 0.
TEST(TelemetryValues, EditorLimits) {
    TELEMETRY_SetType(TELEM_FRSKY);
    EXPECT_EQ(TELEMETRY_GetMaxValue(5), -10);
    EXPECT_EQ(TELEMETRY_GetMinValue(5), -200);
    TELEMETRY_SetType(TELEM_DSM);
    EXPECT_EQ(TELEMETRY_GetMaxValue(28), 250);
    EXPECT_EQ(TELEMETRY_GetMinValue(11), -762);
    TELEMETRY_SetType(TELEM_CRSF);
    EXPECT_EQ(TELEMETRY_GetMaxValue(1), 0);
}

}  // namespace

namespace {

TEST_F(TelemetryAlarms, ResetValuesAsksTheModuleAndBeeps) {
    // Compared with a count taken first, since loading the module may already have sent commands.
    const u32 before = probe_calls[PROTOCMD_TELEMETRYRESET];
    TELEMETRY_ResetValues();
    EXPECT_EQ(probe_calls[PROTOCMD_TELEMETRYRESET], before + 1);
    EXPECT_TRUE(qvtest::buzzer_now().on);
    EXPECT_EQ(qvtest::buzzer_now().hz, 3951u);
    // The beep is ended by the sound timer, due 100 ms after the call; msecs is not stepped in
    // between, so the sum is exact.
    EXPECT_EQ(msec_cbtime[TIMER_SOUND], msecs + 100);
}

}  // namespace
