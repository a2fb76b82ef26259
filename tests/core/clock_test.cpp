// The tick's slots, the protocol timer, the mixer hand-off and the watchdogs,
// in virtual time on the simulated part.
#include <vector>

#include "support/board.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"

namespace {

using qvtest::PoweredBoard;

// Drives the clock driver in virtual time and checks what it leaves behind: the msecs counter, the
// priority_ready bits, interrupt dispatch counts and the moments at which a timer callback runs.
// The fixture powers the board and starts power and clock first, so a test body begins with the
// tick already running. Slot tests poll and clear priority_ready themselves, in place of a main
// loop. Timer tests share a recording callback that reaches its test's data through a global
// pointer. A watchdog reset arrives as a sim::Halt exception thrown out of run_for.
class Clock : public PoweredBoard {
  protected:
    void SetUp() override {
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
    }
    // Runs whole ticks, recording the msecs values at which a bit got set.
    std::vector<u32> served(u8 bit, u32 ticks) {
        std::vector<u32> at;
        // The sum may wrap, so the loop tests for inequality rather than order: from 0xfffffff0
        // with 122 ticks, end is 106.
        const u32 end = msecs + ticks;
        while (msecs != end) {
            // Steps far shorter than a tick let the bit be seen while msecs still holds the value
            // at which it was set, including in the window's last tick.
            run_for(sim::us(1));
            if (priority_ready & bit) {
                at.push_back(u32{msecs});
                priority_ready = priority_ready & ~bit;
            }
        }
        return at;
    }
};

// A lower number is more urgent on this core, so the tick can interrupt the protocol timer, which
// can interrupt EXTI1. EXTI2 stays disabled here; the watchdog test sees it dispatched.
TEST_F(Clock, InitReturnsAfterHundredTicksAndConfiguresPriorities) {
    EXPECT_EQ(msecs, 100u);
    EXPECT_EQ(mcu().nvic.priority(qvtest::kVecSysTick), 0x00);
    EXPECT_EQ(mcu().nvic.priority(qvtest::kVecTim4), 0x10);
    EXPECT_EQ(mcu().nvic.priority(qvtest::kVecExti1), 0x40);
    EXPECT_EQ(mcu().nvic.priority(qvtest::kVecExti2) >> 4, 0);
    EXPECT_TRUE(mcu().nvic.is_enabled(qvtest::kVecExti1));
    EXPECT_FALSE(mcu().nvic.is_enabled(qvtest::kVecExti2));
}

TEST_F(Clock, SlotsFireAtFirstDelayThenAtTheirFixedPeriod) {
    struct Row {
        const char* name;
        MsecCallback slot;
        u32 first, period;
    } rows[] = {
        {"medium, first 5", MEDIUM_PRIORITY, 5, 5},
        {"medium, first 1", MEDIUM_PRIORITY, 1, 5},
        {"medium, first 12", MEDIUM_PRIORITY, 12, 5},
        {"low, first 100", LOW_PRIORITY, 100, 100},
        {"low, first 7", LOW_PRIORITY, 7, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both slots are emptied so that a callback left from the previous row cannot add hits to
        // this one.
        CLOCK_ClearMsecCallback(MEDIUM_PRIORITY);
        CLOCK_ClearMsecCallback(LOW_PRIORITY);
        priority_ready = 0;
        const u32 start = msecs;
        CLOCK_SetMsecCallback(r.slot, r.first);
        // The window ends exactly on the fourth hit: first 12 and period 5 give 27 ticks, with
        // hits at start + 12, 17, 22 and 27.
        const std::vector<u32> at = served(1u << r.slot, r.first + 3 * r.period);
        ASSERT_EQ(at.size(), 4u);
        for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], start + r.first + i * r.period);
    }
}

// A slot fires when the counter equals its due time, not when it has gone past it. With msecs at
// 100 the due time is 105; after the jump to 115 it is met again only once the counter has wrapped
// through zero.
TEST_F(Clock, DueTimeAlreadyPassedIsServedOnlyAfterTheCounterWraps) {
    CLOCK_SetMsecCallback(LOW_PRIORITY, 5);
    const u32 due = msecs + 5;
    msecs = due + 10;  // the counter jumps past the due time
    EXPECT_TRUE(served(1u << LOW_PRIORITY, 200).empty());
    msecs = 0xfffffff0u;
    const std::vector<u32> at = served(1u << LOW_PRIORITY, 16 + due + 1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], due);
}

// A protocol callback that records when it ran and what it returns next.
struct Recorder {
    std::vector<sim::Time> calls;
    std::vector<u16> replies;
    // Time spent inside the callback, to show whether it shifts the next call.
    u32 busy_us = 0;
};
// The timer takes a plain function pointer, which can carry no data, so a test must set this
// before it starts the timer.
Recorder* g_rec;
u16 recording_callback() {
    // The time is noted before the busy wait, so intervals are measured from entry to entry.
    g_rec->calls.push_back(sim::mcu().now());
    if (g_rec->busy_us) _usleep(g_rec->busy_us);
    if (g_rec->replies.empty()) return 0;
    const u16 r = g_rec->replies.front();
    g_rec->replies.erase(g_rec->replies.begin());
    return r;
}

// The callback burns 300 us and asks for 4000 us. Were the next call counted from its return, the
// gaps would be at least 4300 us. The twenty replies run out at about 81 ms, inside the 100 ms
// run.
TEST_F(Clock, CompareRelativeReschedulingKeepsThePeriodExact) {
    Recorder rec;
    g_rec = &rec;
    rec.busy_us = 300;
    rec.replies.assign(20, 4000);
    CLOCK_StartTimer(1000, recording_callback);
    run_for(sim::ms(100));
    ASSERT_GE(rec.calls.size(), 20u);
    for (size_t i = 1; i < 20; ++i) EXPECT_EQ(rec.calls[i] - rec.calls[i - 1], sim::us(4000)) << i;
}

TEST_F(Clock, CallbackReturningZeroStopsAndStartTimerRearmsFromNow) {
    Recorder rec;
    g_rec = &rec;
    rec.replies = {500, 0};
    const sim::Time t0 = now();
    CLOCK_StartTimer(1000, recording_callback);
    run_for(sim::ms(20));
    ASSERT_EQ(rec.calls.size(), 2u);
    // sim::Time counts nanoseconds, so 1000e3 is the 1000 us asked for and the tolerance is 1 us.
    EXPECT_NEAR(static_cast<double>(rec.calls[0] - t0), 1000e3, 1e3);
    EXPECT_EQ(rec.calls[1] - rec.calls[0], sim::us(500));
    EXPECT_EQ(timer_callback, nullptr);

    const sim::Time t1 = now();
    CLOCK_StartTimer(700, recording_callback);
    run_for(sim::ms(5));
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_NEAR(static_cast<double>(rec.calls[2] - t1), 700e3, 1e3);
}

TEST_F(Clock, StartTimerWithoutCallbackIsIgnored) {
    CLOCK_StartTimer(100, nullptr);
    run_for(sim::ms(5));
    EXPECT_EQ(dispatches(qvtest::kVecTim4), 0u);
}

u16 run_mixer_callback() {
    CLOCK_RunMixer();
    return 0;
}

TEST_F(Clock, RunMixerTakesOverFromTheTickUntilStartMixer) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    const uint64_t before = dispatches(qvtest::kVecExti1);
    run_for(sim::ms(50));
    EXPECT_EQ(dispatches(qvtest::kVecExti1) - before, 10u);

    CLOCK_StartTimer(100, run_mixer_callback);
    run_for(sim::ms(1));
    EXPECT_EQ(mixer_sync, MIX_DONE);
    // Counted only after the request has been served, so the 50 ms that follow show the tick
    // alone.
    const uint64_t after_request = dispatches(qvtest::kVecExti1);
    run_for(sim::ms(50));
    EXPECT_EQ(dispatches(qvtest::kVecExti1), after_request);

    CLOCK_StartMixer();
    run_for(sim::ms(50));
    EXPECT_EQ(dispatches(qvtest::kVecExti1) - after_request, 10u);
}

TEST_F(Clock, WatchdogTrapRunsAfter2000msWithoutFeedAndSlotsStop) {
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    CLOCK_StartWatchdog();
    const u32 fed = msecs;
    const sim::Time fed_at = now();
    u32 last_served = 0;
    int status = -1;
    try {
        // Only the exception thrown at the reset leaves this loop.
        for (;;) {
            run_for(sim::us(100));
            if (priority_ready & 1u) {
                last_served = msecs;
                priority_ready = 0;
            }
        }
    } catch (const sim::Halt& h) {
        status = h.status;
    }
    // The trap parks the core; the independent watchdog then resets it.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dispatches(qvtest::kVecExti2), 1u);
    EXPECT_LE(last_served, fed + 2000);
    // The slot fires every 5 ms, so its last hit falls at most 5 ms before the trap at 2000 ms.
    EXPECT_GE(last_served, fed + 1995);
    EXPECT_NEAR(static_cast<double>(now() - fed_at), 3000e6, 1e3);
}

TEST_F(Clock, FeedingKeepsBothWatchdogsQuiet) {
    CLOCK_StartWatchdog();
    for (int i = 0; i < 50; ++i) {
        // Each gap stays 100 ms short of the 2000 ms trap. A missed feed would show over the 95 s
        // in all, as a dispatch or as an uncaught Halt.
        run_for(sim::ms(1900));
        CLOCK_ResetWatchdog();
    }
    EXPECT_EQ(dispatches(qvtest::kVecExti2), 0u);
}

TEST_F(Clock, UsleepBusyWaitsTheGivenMicroseconds) {
    const sim::Time t0 = now();
    _usleep(250);
    EXPECT_NEAR(static_cast<double>(now() - t0), 250e3, 100.0);
}

}  // namespace
