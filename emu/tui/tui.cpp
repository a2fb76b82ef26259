#include "tui.h"

#include <ncurses.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <thread>

#include "emu/catalogue.h"
#include "emu/extension.h"
#include "emu/run.h"
#include "emu/script.h"
#include "keymap.h"
#include "readouts.h"
#include "sim/board.h"

namespace emu::tui {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMinCols = 80, kMinLines = 24;
constexpr sim::Time kPollEvery = sim::ms(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(40);
constexpr int kPanelCol = 28, kChannelCol = 52;

volatile std::sig_atomic_t g_interrupted = 0;
void on_sigint(int) { g_interrupted = 1; }

struct State {
    Run* run = nullptr;
    bool active = false;
    Clock::time_point wall_start, last_draw;
    sim::Time next_poll = 0;
    int sticks[5] = {};
    int switches[8] = {};
    std::string status = "ready";
} g;

void issue(Args words) {
    Parsed p = parse_action(words, g.run->options());
    if (!p.error.empty()) {
        g.status = p.error;
        return;
    }
    std::string shown;
    for (const std::string& w : words) shown += (shown.empty() ? "" : " ") + w;
    g.status = shown;
    Run& run = *g.run;
    sim::mcu().sched.at(sim::mcu().now(), [step = std::move(p.step), &run] { step(run); });
}

void move_stick(int i, int percent) {
    percent = std::max(-100, std::min(100, percent));
    issue({"stick", stick_names()[i], std::to_string(percent)});
    if (g.status.rfind("stick", 0) == 0) g.sticks[i] = percent;
}

void next_switch(int i) {
    const int pos = (g.switches[i] + 1) % kSwitchPositions[i];
    issue({"switch", switch_names()[i], std::to_string(pos)});
    if (g.status.rfind("switch", 0) == 0) g.switches[i] = pos;
}

void handle(const Key& k) {
    switch (k.kind) {
    case Key::Button: issue({"tap", button_names()[k.index - 1]}); break;
    case Key::Stick: move_stick(k.index, g.sticks[k.index] + k.step); break;
    case Key::Centre:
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

void draw_controls() {
    mvaddstr(1, kPanelCol, "Sticks");
    for (int i = 0; i < 5; ++i) mvprintw(2 + i, kPanelCol, "%-8s %+4d%%", stick_names()[i], g.sticks[i]);
    mvaddstr(8, kPanelCol, "Switches");
    for (int i = 0; i < 8; ++i) mvprintw(9 + i, kPanelCol, "%-8s %d", switch_names()[i], g.switches[i]);
}

void draw_channels() {
    mvaddstr(1, kChannelCol, "Channels");
    for (int ch = 0; ch < kChannels; ++ch) {
        const int v = std::max(-10000, std::min(10000, static_cast<int>(channel_value(ch))));
        char bar[] = "[          |          ]";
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
        for (const std::string& line : e.panel()) mvaddnstr(y++, 2, line.c_str(), kChannelCol - 3);
        any = true;
    }
    if (!any) mvaddstr(y, 2, "(no protocol output simulated yet)");
}

// Keys whose hardware is not simulated yet say so in the help.
std::string missing_controls() {
    std::string s;
    for (const char* a : {"tap", "stick", "switch"})
        if (!find_action(a)) s += std::string(s.empty() ? "" : ", ") + a;
    return s.empty() ? s : "not available yet: " + s;
}

void draw_help() {
    static const std::string missing = missing_controls();
    if (!missing.empty()) mvaddstr(LINES - 4, 0, missing.c_str());
    mvaddstr(LINES - 3, 0, "arrows Enter Esc: buttons  wasd ijkl []: sticks  c: centre  WASD IJKL: trims");
    mvaddstr(LINES - 2, 0, "1-8: switches HOLD TRN FMODE MIX GEAR AIL_DR SWA SWB  q/p: power off and quit");
    attron(A_REVERSE);
    mvaddnstr(LINES - 1, 0, g.status.c_str(), COLS - 1);
    attroff(A_REVERSE);
}

void draw() {
    erase();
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
    for (int c; (c = getch()) != ERR;) {
        if (c == KEY_RESIZE) continue;
        if (const Key* k = find_key(c)) handle(*k);
    }
    if (g_interrupted) {
        g_interrupted = 0;
        g.run->power_off();
    }
}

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

std::optional<std::string> start(Run& run) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "the terminal UI needs a terminal (use --headless for scripted runs)";
    if (!initscr()) return "cannot start the terminal UI (is TERM set?)";
    g.active = true;
    g.run = &run;
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    std::signal(SIGINT, on_sigint);
    g.wall_start = Clock::now();
    sim::mcu().pacer = pace;
    return std::nullopt;
}

void stop() {
    if (!g.active) return;
    endwin();
    g.active = false;
}

}  // namespace emu::tui
