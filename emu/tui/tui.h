// The terminal UI (ncurses): the screen, sticks, switches, channel bars, the
// protocol panel and the key help, over a run paced to the wall clock.
#pragma once
#include <optional>
#include <string>

namespace emu {
class Run;
}

namespace emu::tui {

// A message when there is no terminal to run the UI in.
std::optional<std::string> check_terminal();
// Takes over the terminal and paces the run; a message when curses cannot
// start on it.
std::optional<std::string> start(Run& run);
// Gives the terminal back (safe to call when start failed or never ran).
void stop();

}  // namespace emu::tui
