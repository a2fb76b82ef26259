/*
 * Shows the board in curses and turns keys into changes of it, all from one hook. start() takes
 * the terminal and installs pace() as the pacer; pace() sleeps until the wall clock reaches the
 * simulated time, then reads keys and at times redraws. Key handlers update g at once but queue
 * the board's change as an event at the current simulated time. stop() gives back the terminal,
 * then stderr.
 */
#include "tui.h"

#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "emu/extension.h"
#include "emu/run.h"
#include "button_taps.h"
#include "keymap.h"
#include "stderr_capture.h"
#include "sim/board/board.h"

namespace emu::tui {
namespace {

using Clock = std::chrono::steady_clock;
// A channel row is 33 characters wide from column 45, so it ends within 80.
constexpr int kMinCols = 80, kMinLines = 24;
constexpr sim::Time kPollEvery = sim::ms(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(40);
constexpr int kPanelCol = 28, kChannelCol = 45;

struct State {
    Run* run = nullptr;
    bool active = false;
    Clock::time_point wall_start, last_draw;
    sim::Time next_poll = 0;
    // The controls as the keys leave them: the board's, taken at each poll,
    // plus the keys of this poll (they reach the board inside the run).
    int sticks[5] = {};
    int switches[8] = {};
    ButtonTaps taps;
    std::string status = "ready";
    StderrCapture errors;
} g;

// Changes to the board happen inside the run, at the moment the key came.
void at_now(std::function<void()> fn) { sim::mcu().sched.at(sim::mcu().now(), std::move(fn)); }

void tap(int number) {
    const auto b = static_cast<sim::Button>(number);
    g.status = "button " + std::string(sim::button_names()[number - 1]);
    // Taken here and not inside the event, so that ButtonTaps compares when the keys were read on
    // the wall clock.
    const auto came = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - g.wall_start).count();
    at_now([b, came] { g.taps.stroke(b, static_cast<sim::Time>(came)); });
}

void move_stick(int i, int percent) {
    percent = std::max(-100, std::min(100, percent));
    // Stored before the board changes, so two 'w' keys in one poll add up: 0, 10, 20.
    g.sticks[i] = percent;
    g.status = "stick " + std::string(sim::stick_names()[i]) + " " + std::to_string(percent) + "%";
    at_now([i, percent] { sim::board().set_stick(static_cast<sim::Stick>(i), percent); });
}

void next_switch(int i) {
    const auto s = static_cast<sim::Switch>(i);
    const int positions = sim::board().switch_positions(s);
    const std::string name(sim::switch_names()[i]);
    // Leaving here also keeps the modulo below from dividing by zero.
    if (positions == 0) {
        g.status = "switch " + name + " is not fitted";
        return;
    }
    // With three positions, the one after 2 is 3 % 3 = 0.
    const int pos = (g.switches[i] + 1) % positions;
    g.switches[i] = pos;
    g.status = "switch " + name + " " + std::to_string(pos);
    at_now([s, pos] { sim::board().set_switch(s, pos); });
}

void handle(const Key& k) {
    switch (k.kind) {
    case Key::Button: tap(k.index); break;
    case Key::Stick: move_stick(k.index, g.sticks[k.index] + k.step); break;
    case Key::Centre:
        // Only axes 0 to 3; axis 4, on the bracket keys, stays where it is.
        for (int i = 0; i < 4; ++i) move_stick(i, 0);
        break;
    case Key::Switch: next_switch(k.index); break;
    case Key::Power:
        g.status = "power switch off: shutting down";
        g.run->power_off();
        break;
    }
}

void draw_screen() {
    const auto text = sim::board().display.text();
    mvaddstr(1, 0, "+------------------------+");
    for (int y = 0; y < 12; ++y) mvprintw(2 + y, 0, "|%s|", text[y].c_str());
    mvaddstr(14, 0, "+------------------------+");
}

// Where the controls are, whoever moved them: a key or the script.
void draw_controls() {
    const sim::Board& b = sim::board();
    mvaddstr(1, kPanelCol, "Sticks");
    for (int i = 0; i < 5; ++i)
        mvprintw(2 + i, kPanelCol, "%-8s %+4d%%", std::string(sim::stick_names()[i]).c_str(),
                 b.stick(static_cast<sim::Stick>(i)));
    mvaddstr(8, kPanelCol, "Switches");
    for (int i = 0; i < 8; ++i)
        mvprintw(9 + i, kPanelCol, "%-8s %d", std::string(sim::switch_names()[i]).c_str(),
                 b.switch_position(static_cast<sim::Switch>(i)));
}

// Has to run before the keys of a poll are handled: a stick the script moved to 50 then steps to
// 60, not from an older value.
void take_controls() {
    const sim::Board& b = sim::board();
    for (int i = 0; i < 5; ++i) g.sticks[i] = b.stick(static_cast<sim::Stick>(i));
    for (int i = 0; i < 8; ++i) g.switches[i] = b.switch_position(static_cast<sim::Switch>(i));
}

void draw_channels() {
    mvaddstr(1, kChannelCol, "Channels");
    int32_t values[Run::kChannels];
    g.run->read_channels(values);
    for (int ch = 0; ch < Run::kChannels; ++ch) {
        // Clamped so that the bar stays inside its brackets and the percentage within four
        // characters.
        const int v = std::max(-10000, std::min(10000, static_cast<int>(values[ch])));
        char bar[] = "[          |          ]";
        // Rounds to the nearest 10 %: 2600 gives 3100 / 1000 = 3 marks, at 12 to 14 right of the
        // centre at 11; -2600 fills 10 down to 8.
        const int n = (std::abs(v) + 500) / 1000;
        for (int i = 1; i <= n; ++i) bar[v < 0 ? 11 - i : 11 + i] = '#';
        mvprintw(2 + ch, kChannelCol, "CH%-2d %s %+4d", ch + 1, bar, v / 100);
    }
}

void draw_panels() {
    int y = 16;
    mvaddstr(y++, 0, "Protocol output");
    bool any = false;
    for (const Extension& e : extensions()) {
        if (!e.panel) continue;
        // Lines that would reach the help rows are dropped: with 24 rows, four fit, on rows 17 to
        // 20. The width limit keeps them left of the channel column.
        for (const std::string& line : e.panel())
            if (y < LINES - 3) mvaddnstr(y++, 2, line.c_str(), kChannelCol - 3);
        any = true;
    }
    if (!any) mvaddstr(y, 2, "(no protocol output simulated yet)");
}

void draw_help() {
    mvaddstr(LINES - 3, 0, "arrows Enter Esc: buttons  wasd ijkl []: sticks  c: centre  WASD IJKL: trims");
    mvaddstr(LINES - 2, 0, "1-8: switches HOLD TRN FMODE MIX GEAR AIL_DR SWA SWB  q/p: power off and quit");
    attron(A_REVERSE);
    mvaddnstr(LINES - 1, 0, g.status.c_str(), COLS - 1);
    attroff(A_REVERSE);
}

void draw() {
    erase();
    // Only drawing stops here; pace() still polls the keys, so q works in a small terminal.
    if (COLS < kMinCols || LINES < kMinLines) {
        mvprintw(0, 0, "tazu-emu needs at least %dx%d;", kMinCols, kMinLines);
        mvprintw(1, 0, "this terminal is %dx%d.", COLS, LINES);
        mvaddstr(2, 0, "Enlarge it, or press q to power off.");
        refresh();
        return;
    }
    sim::Board& b = sim::board();
    const sim::Ia9211& d = b.display;
    mvprintw(0, 0, "tazu-emu  %s s  backlight %d  power switch %s  video %s", seconds_text(sim::mcu().now()).c_str(),
             b.backlight_level(), b.power_switch_on() ? "on" : "off",
             d.overlay_video() ? ("on, input " + std::to_string(d.video_channel())).c_str() : "off");
    draw_screen();
    draw_controls();
    draw_channels();
    draw_panels();
    draw_help();
    refresh();
}

void poll_keys() {
    // Comes before the keys, so a key pressed in the same poll replaces the message in the status
    // line.
    if (auto line = g.errors.poll()) g.status = *line;
    take_controls();
    for (int c; (c = getch()) != ERR;) {
        // Curses has already updated LINES and COLS; the next draw uses them.
        if (c == KEY_RESIZE) continue;
        if (const Key* k = find_key(c)) handle(*k);
    }
}

// Polls at most once per simulated millisecond. When the run lags the wall clock, the sleep
// returns at once and the run catches up.
void pace(sim::Time t) {
    if (t < g.next_poll) return;
    g.next_poll = t + kPollEvery;
    std::this_thread::sleep_until(g.wall_start + std::chrono::nanoseconds(t));
    poll_keys();
    const auto now = Clock::now();
    if (now - g.last_draw >= kRedrawEvery) {
        g.last_draw = now;
        draw();
    }
}

}  // namespace

std::optional<std::string> check_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "the terminal UI needs a terminal (use --headless for scripted runs)";
    return std::nullopt;
}

std::optional<std::string> start(Run& run) {
    // newterm() reports failure by returning null, where initscr() would end the process.
    if (!newterm(nullptr, stdout, stdin)) return "cannot start the terminal UI on this terminal (is TERM right?)";
    g.active = true;
    g.run = &run;
    for (int i = 0; i < 5; ++i) g.sticks[i] = sim::board().stick(static_cast<sim::Stick>(i));
    cbreak();
    noecho();
    // Makes getch() return ERR when no key waits, which ends the loop in poll_keys().
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    // With keypad on, curses holds a lone Esc to see whether a key sequence follows; a short wait
    // keeps the Esc key quick.
    set_escdelay(25);
    curs_set(0);
    g.errors.start();
    // Simulated time zero maps to this moment, so it must be set before pace() can run.
    g.wall_start = Clock::now();
    sim::mcu().pacer = pace;
    return std::nullopt;
}

void stop() {
    if (!g.active) return;
    // Curses ends first, so the replayed messages land on the normal screen.
    endwin();
    g.errors.stop();
    g.active = false;
}

}  // namespace emu::tui
