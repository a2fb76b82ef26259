// The timer page: one timer a screen, the rows its type shows, the start
// value in seconds and the sources a standard helicopter offers.
#include "gui/open_page_fixture.h"
#include "mixer_standard.h"

namespace {

using sim::Button;

class TimerPage : public qvtest::OpenPage {
  protected:
};

TEST_F(TimerPage, CountdownShowsItsStartAndStepsInFiveSeconds) {
    open(PAGEID_TIMER);
    EXPECT_EQ(text(0), "Timers");
    EXPECT_TRUE(qvtest::screen_shows("Timer1"));
    EXPECT_TRUE(qvtest::screen_shows("Reset sw"));
    EXPECT_FALSE(qvtest::screen_shows("Start"));
    step(Button::Right, 2);  // the type, selected as the page opens
    EXPECT_EQ(Model.timer[0].type, TIMER_COUNTDOWN);
    EXPECT_TRUE(qvtest::screen_shows("countdown"));
    EXPECT_TRUE(qvtest::screen_shows("Start"));
    step(Button::Down, 3);  // source, reset source, start
    step(Button::Right);
    EXPECT_EQ(Model.timer[0].timer, 5);
    EXPECT_TRUE(qvtest::screen_shows("00:05"));
}

TEST_F(TimerPage, TypeWrapsUpwardsAndStopsDownwards) {
    Model.timer[0].type = TIMER_PERMANENT;
    open(PAGEID_TIMER);
    EXPECT_TRUE(qvtest::screen_shows("Reset"));
    EXPECT_FALSE(qvtest::screen_shows("Reset sw"));
    step(Button::Right);
    EXPECT_EQ(Model.timer[0].type, TIMER_STOPWATCH);
    step(Button::Left);
    EXPECT_EQ(Model.timer[0].type, TIMER_STOPWATCH);
}

TEST_F(TimerPage, AStandardHelicopterOffersNoneOrTheThrottleChannel) {
    Model.mixer_mode = MIXER_STANDARD;
    Model.type = MODELTYPE_HELI;
    mapped_std_channels.throttle = 2;
    open(PAGEID_TIMER);
    EXPECT_FALSE(qvtest::screen_shows("Reset sw"));
    step(Button::Down);  // from the type to the source
    step(Button::Right);
    EXPECT_EQ(Model.timer[0].src, SRC_CHANNEL_FIRST + 2);
    step(Button::Enter);
    EXPECT_EQ(Model.timer[0].src, SRC_INVERT | (SRC_CHANNEL_FIRST + 2));
    step(Button::Right);
    EXPECT_EQ(Model.timer[0].src, SRC_INVERT);
}

}  // namespace
