// The model timers: every kind with its alarms at the exact boundaries, the
// sources that run and reset them, the proportional speed, the display
// format and the inactivity alarm. Tunes are told apart by their first note.
#include <vector>

#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer_fixture.h"
#include "music.h"
#include "protocol/protocol.h"
#include "support/buzzer.h"
#include "support/volume.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/storage/spi_flash.h"
#include "timer.h"

namespace {

using qvtest::set_stick;

// Distinct first notes: c1 warning, d1..g1 alarm1..4, a1 inactivity.
constexpr const char* kTunes =
    "[timer_warning]\nc1=100\n[alarm1]\nd1=100\n[alarm2]\ne1=100\n[alarm3]\nf1=100\n[alarm4]\ng1=100\n"
    "[inactivity_alarm]\na1=100\n";
enum : unsigned { WARNING = 524, ALARM1 = 588, ALARM2 = 660, INACTIVITY = 880 };

class Timers : public qvtest::MixerFixture {
  protected:
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(volume_.copy_default());
        ASSERT_TRUE(volume_.put("media/sound.ini", kTunes));
        volume_.fit();
        MixerFixture::SetUp();
        PWR_Init();
        SPIFlash_Init();
        ASSERT_TRUE(FS_Init());
        SOUND_Init();
        Initialize_ButtonMatrix();
        Transmitter.power_alarm = 0;
        Transmitter.countdown_timer_settings = {30000, 10000, 10000};
        proto_state = 0;
    }
    struct Event {
        s32 value;  // timer 0 after the update
        unsigned hz;
    };
    // Updates every 100 ms for `ms`, noting the tune each update started.
    std::vector<Event> run(u32 ms, unsigned timer = 0) {
        std::vector<Event> out;
        for (u32 t = 0; t < ms; t += 100) {
            msecs = msecs + 100;
            TIMER_Update();
            if (msec_callbacks & (1u << TIMER_SOUND)) {
                out.push_back({TIMER_GetValue(timer), qvtest::buzzer_now().hz});
                SOUND_Stop();
            }
        }
        return out;
    }
    static void use_timer(unsigned i, TimerType type, u8 src, u16 seconds = 0) {
        Model.timer[i] = {};
        Model.timer[i].type = type;
        Model.timer[i].src = src;
        Model.timer[i].timer = seconds;
        TIMER_Reset(i);
    }
    qvtest::Volume volume_;
};

TEST_F(Timers, CountdownAlarmsAtTheirBoundaries) {
    use_timer(0, TIMER_COUNTDOWN, 0, 60);
    TIMER_StartStop(0);
    const std::vector<Event> got = run(85000);
    const std::vector<Event> want = {{30000, WARNING}, {20000, WARNING}, {10000, WARNING},
                                     {-100, ALARM1},   {-10000, ALARM1}, {-20000, ALARM1}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].value, want[i].value);
        EXPECT_EQ(got[i].hz, want[i].hz);
    }
}

TEST_F(Timers, EachCountdownSoundsItsOwnAlarm) {
    Transmitter.countdown_timer_settings = {};
    use_timer(1, TIMER_COUNTDOWN, 0, 1);
    TIMER_StartStop(1);
    const std::vector<Event> got = run(3000, 1);
    ASSERT_EQ(got.size(), 1u);  // no pre-alerts, no reminders
    EXPECT_EQ(got[0].value, -100);
    EXPECT_EQ(got[0].hz, ALARM2);
}

TEST_F(Timers, ProportionalCountdownReachesZeroAtItsSpeed) {
    Transmitter.countdown_timer_settings = {};
    use_timer(0, TIMER_COUNTDOWN_PROP, INP_THROTTLE, 2);
    raw[INP_THROTTLE] = 5000;  // half speed: 2 s last 4 s
    const std::vector<Event> got = run(5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, -50);
    EXPECT_EQ(got[0].hz, ALARM1);
}

TEST_F(Timers, SwitchSourceRunsAStopwatch) {
    struct Row {
        u8 src;
        s32 hold1;
        s32 after_1s;
    } rows[] = {
        // Counting starts at the update that sees the source on.
        {INP_HOLD1, 10000, 900},  {INP_HOLD1, -10000, 0},
        {static_cast<u8>(INP_HOLD1 | SRC_INVERT), -10000, 900}, {static_cast<u8>(INP_HOLD1 | SRC_INVERT), 10000, 0},
        {52, -10000, 0},  // a trainer channel, read as the mixer left it
        {52, 10000, 900},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.src) << " at " << r.hold1);
        use_timer(0, TIMER_STOPWATCH, r.src);
        raw[r.src & SRC_INDEX_MASK] = r.hold1;
        run(1000);
        EXPECT_EQ(TIMER_GetValue(0), r.after_1s);
    }
}

TEST_F(Timers, ByHandStartStopAndTheResetSource) {
    use_timer(0, TIMER_STOPWATCH, 0);
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    TIMER_StartStop(0);
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 500);
    TIMER_StartStop(0);
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 500);
    Model.timer[0].resetsrc = INP_GEAR1;
    raw[INP_GEAR1] = 10000;
    TIMER_StartStop(0);
    run(300);
    EXPECT_EQ(TIMER_GetValue(0), 0);  // held in reset, and stopped by it
    raw[INP_GEAR1] = -10000;
    run(300);
    EXPECT_EQ(TIMER_GetValue(0), 0);
}

TEST_F(Timers, ProportionalSpeedFollowsTheStick) {
    struct Row {
        s32 stick;
        s32 after_1s;
    } rows[] = {{5000, 500}, {-5000, 500}, {0, 0}, {10000, 1000}, {10100, 1000}, {150, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stick);
        use_timer(0, TIMER_STOPWATCH_PROP, INP_THROTTLE);
        use_timer(1, TIMER_STOPWATCH_PROP, 0);  // takes timer 0's speed
        TIMER_StartStop(0);                     // ignored: proportional timers always run
        raw[INP_THROTTLE] = r.stick;
        run(1000);
        EXPECT_EQ(TIMER_GetValue(0), r.after_1s);
        EXPECT_EQ(TIMER_GetValue(1), r.after_1s);
    }
}

TEST_F(Timers, PermanentTimerIsKeptInTheModelAndWrapsAt100Hours) {
    use_timer(0, TIMER_PERMANENT, 0);
    Model.timer[0].val = 359999850;
    TIMER_Reset(0);
    TIMER_StartStop(0);
    run(100);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    EXPECT_EQ(Model.timer[0].val, 0u);
    run(200);
    EXPECT_EQ(Model.timer[0].val, 200u);
}

TEST_F(Timers, NothingCountsWhileTheProtocolWaitsForSafety) {
    use_timer(0, TIMER_STOPWATCH, 0);
    TIMER_StartStop(0);
    proto_state = PROTO_STATE_LOADED;
    run(500);
    EXPECT_EQ(TIMER_GetValue(0), 0);
    proto_state = PROTO_STATE_LOADED | PROTO_STATE_READY;
    run(100);
    EXPECT_EQ(TIMER_GetValue(0), 600);  // the held time comes at the next update
}

TEST(TimerString, Formats) {
    struct Row {
        s32 ms;
        const char* text;
    } rows[] = {
        {0, "00:00"},          {-65000, "-01:05"},       {3725000, "01:02:05"}, {59999, "00:59"},
        {-3600000, "-01:00:00"}, {359999900, "99:59:59"}, {-999, "-00:00"},
    };
    for (const Row& r : rows) {
        char s[16];
        TIMER_SetString(s, r.ms);
        EXPECT_STREQ(s, r.text) << r.ms;
    }
}

TEST_F(Timers, InactivityAlarmAfterTheDelayThenEveryTenSeconds) {
    Transmitter.power_alarm = 1;
    run(100);  // the first check sets the deadline
    std::vector<Event> got = run(60000);
    EXPECT_TRUE(got.empty());
    got = run(100);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hz, INACTIVITY);
    EXPECT_EQ(run(10000).size(), 0u);  // "later than" the deadline: 100 ms past it
    EXPECT_EQ(run(100).size(), 1u);
    set_stick(INP_THROTTLE, 1000);  // 10 %: activity, the delay starts again
    EXPECT_EQ(run(60000).size(), 0u);
    EXPECT_EQ(run(200).size(), 1u);
}

}  // namespace
