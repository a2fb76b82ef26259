// The terminal UI's keys: every button, stick moves, switch positions and
// the power switch. The help line, --help and the README show this table.
#pragma once
#include <span>
#include <string>

namespace emu::tui {

struct Key {
    enum Kind { Button, Stick, Centre, Switch, Power };
    Kind kind;
    int index;     // button number 1..14, or the sim::Stick / sim::Switch value
    int step;      // stick: percent added per press
    int codes[3];  // curses key codes, 0 for none
    const char* label;
};

constexpr int kStickStep = 10;

std::span<const Key> keymap();
const Key* find_key(int code);
// "LABEL  what it does" lines for --help.
std::string keymap_help();

}  // namespace emu::tui
