// Button events from presses on the simulated matrix, with the handler run
// every 5 ms as the main loop runs it.
#include <string>
#include <vector>

#include "autodimmer.h"
#include "buttons.h"
#include "emu/tui/button_taps.h"
#include "inputs_board.h"
#include "target/drivers/backlight/backlight.h"

namespace {

using qvtest::InputsBoard;
using sim::Button;

// Runs the button handler against the simulated matrix and checks the events it hands out. A test
// enrols one or both Recorders, changes contacts on the board and calls loop_ms(), which
// alternates handler passes with simulated time; the callback logs the time, buttons and flags of
// what it is offered. Registrations last until TearDown() removes them. KeyStrokes feeds the same
// path from terminal key strokes, scheduled beforehand to land while the loop runs.
constexpr u32 kMenuKeys = 0x3f00;
// Buttons count from 1: Enter is number 13, so its mask is 1 << 12 = 0x1000, inside the bits 8 to
// 13 that kMenuKeys covers.
constexpr u32 mask(Button b) { return 1u << (static_cast<int>(b) - 1); }

struct Event {
    u32 at;
    u32 buttons;
    unsigned flags;
    // Lets a test compare a whole recorded vector, times included, with one EXPECT_EQ.
    bool operator==(const Event&) const = default;
};

// A handler that records what it was offered and takes it when told to.
struct Recorder {
    buttonAction action{};
    std::vector<Event> seen;
    // The callback's answer: 1 takes the event, 0 leaves it for the next handler.
    unsigned take = 1;
    bool interrupt_on_long = false;
    // Static because registration wants a plain function; `data` is the Recorder that enrol()
    // passed as `this`. The event is logged before the answer is given, so declined events show up
    // in `seen` too.
    static unsigned callback(u32 buttons, unsigned flags, void* data) {
        auto* r = static_cast<Recorder*>(data);
        r->seen.push_back({CLOCK_getms(), buttons, flags});
        if (r->interrupt_on_long && (flags & BUTTON_LONGPRESS)) BUTTON_InterruptLongPress();
        return r->take;
    }
    void enrol(u32 buttons, unsigned flags) { BUTTON_RegisterCallback(&action, buttons, flags, callback, this); }
};

class Buttons : public InputsBoard {
  protected:
    // Unregisters first, so the releases below reach neither recorder. The 200 ms of passes then
    // let the handler see the buttons up, or its state would carry over into the next test.
    // Several tests never enrol b, so unregistering an action that was not registered must do no
    // harm.
    void TearDown() override {
        for (Recorder* r : {&a, &b}) BUTTON_UnregisterCallback(&r->action);
        for (int n = 1; n <= sim::kNumButtons; ++n) board().release(static_cast<Button>(n));
        loop_ms(200);
    }
    // The main loop: a handler pass every 5 ms.
    void loop_ms(u32 ms) {
        // Each round runs the handler before time moves. loop_ms(200) makes 40 passes, at 0, 5 and
        // so on to 195 ms, and returns at 200 ms; a contact changed between two calls is seen at
        // once by the next call's first pass.
        for (u32 t = 0; t < ms; t += 5) {
            BUTTON_Handler();
            run_for(sim::ms(5));
        }
    }
    Recorder a, b;
};

TEST_F(Buttons, ShortPressGivesPressThenRelease) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    const u32 t0 = msecs;
    board().press(Button::Enter);
    loop_ms(200);
    board().release(Button::Enter);
    loop_ms(100);
    // The press is stamped t0 because the first pass runs before the clock moves, and the release
    // t0 + 200 for the same reason. A hold of 200 ms is too short for a long press.
    const std::vector<Event> want = {{t0, mask(Button::Enter), BUTTON_PRESS},
                                     {t0 + 200, mask(Button::Enter), BUTTON_RELEASE}};
    EXPECT_EQ(a.seen, want);
}

TEST_F(Buttons, HeldButtonRepeatsLongPressAfterHalfASecondThenEveryTenth) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    const u32 t0 = msecs;
    board().press(Button::Up);
    loop_ms(800);
    board().release(Button::Up);
    loop_ms(100);
    const u32 up = mask(Button::Up);
    // At 500 ms the hold is not yet over the limit, so the first long press comes one pass later,
    // at 505. Repeats follow at 605 and 705; the next would be due at 805, but the button is up at
    // 800.
    const std::vector<Event> want = {
        {t0, up, BUTTON_PRESS},           {t0 + 505, up, BUTTON_LONGPRESS},
        {t0 + 605, up, BUTTON_LONGPRESS}, {t0 + 705, up, BUTTON_LONGPRESS},
        {t0 + 800, up, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS},
    };
    EXPECT_EQ(a.seen, want);
}

TEST_F(Buttons, InterruptedLongPressStopsRepeatingForThatHold) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    a.interrupt_on_long = true;
    board().press(Button::Down);
    loop_ms(1000);
    board().release(Button::Down);
    loop_ms(100);
    // Press, one long press, release. Without the interruption, a hold of 1000 ms would repeat at
    // 505, 605, 705, 805 and 905. The release still reports that a long press took place.
    ASSERT_EQ(a.seen.size(), 3u);
    EXPECT_EQ(a.seen[1].flags, BUTTON_LONGPRESS);
    EXPECT_EQ(a.seen[2].flags, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
}

TEST_F(Buttons, PriorityRegistrationIsAskedFirst) {
    struct Row {
        const char* name;
        unsigned priority_takes;
        size_t other_sees;
    } rows[] = {{"priority takes it: the other never sees it", 1, 0},
                {"priority declines: the other gets it", 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        a.seen.clear();
        b.seen.clear();
        a.enrol(mask(Button::Left), BUTTON_PRESS);
        // Among equals the handler enrolled first is asked first, so b, enrolled after a, gets
        // ahead through BUTTON_PRIORITY. The second row enrols the same two actions again; b would
        // log two events there if that left it registered twice.
        b.enrol(mask(Button::Left), BUTTON_PRESS | BUTTON_PRIORITY);
        b.take = r.priority_takes;
        board().press(Button::Left);
        loop_ms(100);
        board().release(Button::Left);
        loop_ms(100);
        ASSERT_EQ(b.seen.size(), 1u);
        EXPECT_EQ(a.seen.size(), r.other_sees);
        if (r.other_sees) {
            // Equal times show that the declined event is passed on within the same handler pass.
            EXPECT_EQ(a.seen[0].at, b.seen[0].at);
        }
    }
}

TEST_F(Buttons, HandlerOnlyGetsTheButtonsAndKindsItAskedFor) {
    a.enrol(mask(Button::TrimLvNeg) | mask(Button::TrimLvPos), BUTTON_PRESS);
    board().press(Button::Exit);
    loop_ms(100);
    board().release(Button::Exit);
    // No pass runs between the release of Exit and this press, so the handler meets both changes
    // together and must still offer just the trim button.
    board().press(Button::TrimLvPos);
    loop_ms(100);
    board().release(Button::TrimLvPos);
    loop_ms(100);
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0].buttons, mask(Button::TrimLvPos));
    EXPECT_EQ(a.seen[0].flags, BUTTON_PRESS);
}

TEST_F(Buttons, ReleaseGoesOnlyToTheHandlerThatTookThePress) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE);
    board().press(Button::Enter);
    loop_ms(100);
    b.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY);  // a dialog opens
    // For a new press b would be asked first; this release belongs to the press a took, so it must
    // go past b.
    board().release(Button::Enter);
    loop_ms(100);
    ASSERT_EQ(a.seen.size(), 2u);
    EXPECT_EQ(a.seen[1].flags, BUTTON_RELEASE);
    EXPECT_TRUE(b.seen.empty());
}

TEST_F(Buttons, ReleaseAfterTheTakerUnregisteredReachesNobody) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE);
    b.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE);
    board().press(Button::Right);
    loop_ms(100);
    // b asked for releases too but never took the press, so the orphaned release must not fall
    // through to it.
    BUTTON_UnregisterCallback(&a.action);
    board().release(Button::Right);
    loop_ms(100);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_TRUE(b.seen.empty());
}

TEST_F(Buttons, BounceWithinEightyMillisecondsIsNotSeen) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE);
    board().press(Button::Enter);
    loop_ms(20);
    board().release(Button::Enter);  // contact bounce: open for 30 ms
    loop_ms(30);
    board().press(Button::Enter);
    loop_ms(200);
    // The contact is open from 20 to 50 ms after the press and closed again before the 80 ms are
    // over, so there is neither a release nor a second press.
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0].flags, BUTTON_PRESS);
}

TEST_F(Buttons, SecondButtonDuringLongPressGivesNoPress) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    board().press(Button::Up);
    // Past the first long press at 505 ms, so Down arrives while Up is already repeating.
    loop_ms(600);
    board().press(Button::Down);
    loop_ms(100);
    for (const Event& e : a.seen) EXPECT_FALSE(e.flags & BUTTON_PRESS && e.buttons & mask(Button::Down));
}

TEST_F(Buttons, NewPressWakesTheDimmedBacklight) {
    BACKLIGHT_Init();
    Transmitter.backlight = 9;
    // Dim to level 2 after 1000 ms without a key. The wait below uses run_for(), so no handler
    // pass comes in between, and the level of 2 is asserted before the key is pressed to bring
    // back 9.
    Transmitter.auto_dimmer = {1000, 2};
    BACKLIGHT_Brightness(9);
    AUTODIMMER_Init();
    run_for(sim::ms(1100));
    AUTODIMMER_Update();
    ASSERT_EQ(board().backlight_level(), 2);
    board().press(Button::Exit);
    loop_ms(10);
    EXPECT_EQ(board().backlight_level(), 9);
}

// The terminal UI's key strokes, as the firmware's button handler sees them.
class KeyStrokes : public Buttons {
  protected:
    // Strokes of `b` at these times (ms from now).
    void strokes(Button b, const std::vector<u32>& at_ms) {
        // Only schedules: the strokes happen as loop_ms() advances the clock, so call this first.
        // The inner now() is read when the stroke fires, not when it is queued.
        for (u32 t : at_ms) mcu().sched.at(now() + sim::ms(t), [this, b] { taps.stroke(b, now()); });
    }
    std::vector<unsigned> flags_seen() const {
        std::vector<unsigned> f;
        for (const Event& e : a.seen) f.push_back(e.flags);
        return f;
    }
    emu::tui::ButtonTaps taps;
};

TEST_F(KeyStrokes, EveryTapIsAPressAndARelease) {
    a.enrol(0x3fff, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    strokes(Button::TrimLvPos, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
    strokes(Button::Up, {930});
    strokes(Button::Down, {960});
    loop_ms(3000);
    std::vector<Event> want;
    // The time is left at 0 here and in `presses`, so just the order, buttons and flags are
    // compared. Strokes at 900, 930 and 960 ms come closer together than the taps before them and
    // must still give separate presses.
    for (int i = 0; i < 10; ++i) want.push_back({0, mask(Button::TrimLvPos), BUTTON_PRESS});
    want.push_back({0, mask(Button::Up), BUTTON_PRESS});
    want.push_back({0, mask(Button::Down), BUTTON_PRESS});
    std::vector<Event> presses;
    for (const Event& e : a.seen)
        if (e.flags == BUTTON_PRESS) presses.push_back({0, e.buttons, e.flags});
    EXPECT_EQ(presses, want);
    EXPECT_EQ(a.seen.size(), 2 * want.size()) << "each press released, none long";
}

TEST_F(KeyStrokes, KeyRepeatHoldsTheButtonUntilTheRepeatsStop) {
    a.enrol(kMenuKeys, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS);
    const u32 t0 = msecs;
    // The first stroke, then the terminal's repeat after half a second,
    // every 33 ms for 1.5 s.
    std::vector<u32> at = {0};
    // The last repeat falls at 500 + 45 * 33 = 1985 ms, which is where the release time checked at
    // the end comes from.
    for (u32 t = 500; t <= 2000; t += 33) at.push_back(t);
    strokes(Button::Up, at);
    loop_ms(2500);
    const std::vector<unsigned> f = flags_seen();
    ASSERT_GE(f.size(), 6u);
    // A tap, then a press held through long presses until the repeats end.
    EXPECT_EQ(f[0], BUTTON_PRESS);
    EXPECT_EQ(f[1], BUTTON_RELEASE);
    EXPECT_EQ(f[2], BUTTON_PRESS);
    for (size_t i = 3; i + 1 < f.size(); ++i) EXPECT_EQ(f[i], BUTTON_LONGPRESS) << i;
    EXPECT_EQ(f.back(), BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
    // The 4 are the first tap's press and release, the second press and the final release; what is
    // left are long presses. The size check above keeps this unsigned subtraction from wrapping.
    EXPECT_GE(f.size() - 4, 10u) << "long presses from 1 s to 2.1 s";
    EXPECT_NEAR(static_cast<double>(a.seen.back().at - t0), 1985 + 100, 10);
}

}  // namespace
