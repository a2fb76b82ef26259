/*
 * Binds curses key codes to controls in one table, from which both the key lookup and the help
 * text are made, so an edited row changes both. The meaning of index depends on the row's kind,
 * and describe() has to read it the same way as the code that acts on the key.
 */
#include "keymap.h"

#include <ncurses.h>

#include <cstdlib>

#include "sim/board/controls.h"

namespace emu::tui {
namespace {

// Enter may arrive as line feed, carriage return or KEY_ENTER, depending on the terminal's mode,
// so its row lists all three.
constexpr int kEsc = 27, kLf = '\n', kCr = '\r';

// Stick keys sit under the left and right hand; the same key with shift
// works that axis's trim in the same direction.
constexpr Key kKeys[] = {
    {Key::Button, 12, 0, {KEY_UP}, "Up"},
    {Key::Button, 11, 0, {KEY_DOWN}, "Down"},
    {Key::Button, 9, 0, {KEY_LEFT}, "Left"},
    {Key::Button, 10, 0, {KEY_RIGHT}, "Right"},
    {Key::Button, 13, 0, {kLf, kCr, KEY_ENTER}, "Enter"},
    {Key::Button, 14, 0, {kEsc, KEY_BACKSPACE, 127}, "Esc/Backspace"},
    {Key::Stick, 1, kStickStep, {'w'}, "w"},
    {Key::Stick, 1, -kStickStep, {'s'}, "s"},
    {Key::Stick, 3, -kStickStep, {'a'}, "a"},
    {Key::Stick, 3, kStickStep, {'d'}, "d"},
    {Key::Stick, 2, kStickStep, {'i'}, "i"},
    {Key::Stick, 2, -kStickStep, {'k'}, "k"},
    {Key::Stick, 0, -kStickStep, {'j'}, "j"},
    {Key::Stick, 0, kStickStep, {'l'}, "l"},
    {Key::Stick, 4, -kStickStep, {'['}, "["},
    {Key::Stick, 4, kStickStep, {']'}, "]"},
    {Key::Centre, 0, 0, {'c'}, "c"},
    {Key::Button, 2, 0, {'W'}, "W"},
    {Key::Button, 1, 0, {'S'}, "S"},
    {Key::Button, 5, 0, {'A'}, "A"},
    {Key::Button, 6, 0, {'D'}, "D"},
    {Key::Button, 4, 0, {'I'}, "I"},
    {Key::Button, 3, 0, {'K'}, "K"},
    {Key::Button, 7, 0, {'J'}, "J"},
    {Key::Button, 8, 0, {'L'}, "L"},
    {Key::Switch, 0, 0, {'1'}, "1"},
    {Key::Switch, 1, 0, {'2'}, "2"},
    {Key::Switch, 2, 0, {'3'}, "3"},
    {Key::Switch, 3, 0, {'4'}, "4"},
    {Key::Switch, 4, 0, {'5'}, "5"},
    {Key::Switch, 5, 0, {'6'}, "6"},
    {Key::Switch, 6, 0, {'7'}, "7"},
    {Key::Switch, 7, 0, {'8'}, "8"},
    {Key::Power, 0, 0, {'q', 'p'}, "q/p"},
};

std::string describe(const Key& k) {
    switch (k.kind) {
    // Buttons count from 1 but their names from 0: button 12 takes name 11.
    case Key::Button: return "button " + std::string(sim::button_names()[k.index - 1]);
    case Key::Stick:
        return "stick " + std::string(sim::stick_names()[k.index]) + (k.step > 0 ? " +" : " -") +
               std::to_string(std::abs(k.step)) + "%";
    case Key::Centre: return "centre the four stick axes";
    case Key::Switch: return "switch " + std::string(sim::switch_names()[k.index]) + " to its next position";
    case Key::Power: return "power switch off: the firmware saves and shuts down; then exit";
    }
    return {};
}

}  // namespace

// The span views a constant table, so it and the pointers from find_key() stay valid for the whole
// run.
std::span<const Key> keymap() { return kKeys; }

// Codes match exactly, so 'w' moves a stick while 'W' taps a button. Zero slots are skipped, or
// code 0 would match every row with a spare slot.
const Key* find_key(int code) {
    for (const Key& k : kKeys)
        for (int c : k.codes)
            if (c && c == code) return &k;
    return nullptr;
}

std::string keymap_help() {
    std::string s;
    for (const Key& k : kKeys) {
        std::string left = std::string("  ") + k.label;
        // Pads to a fixed column, and would cut a label longer than 16 characters.
        left.resize(18, ' ');
        s += left + describe(k) + "\n";
    }
    return s;
}

}  // namespace emu::tui
