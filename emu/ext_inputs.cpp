// The user's controls in scripts: buttons, sticks and knob, switches and the
// battery, all set through the board's back doors; and where they stand at
// power-on.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "args.h"
#include "catalogue.h"
#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "volume_file.h"

namespace emu {
namespace {

// Used when tap has no second argument; the help text in catalogue.cpp quotes the same value.
constexpr double kDefaultTapSeconds = 0.1;
constexpr double kMaxTapSeconds = 3600;
constexpr double kMaxBatteryMv = 13000;
// Applies when tx.ini cannot be read or has no mode line before its first section.
constexpr int kDefaultStickMode = 2;

// The number is read as a double and then tested, so 50 and 50.0 both pass and 50.5 is refused.
// out is written only on success, and the range check comes first, so with limits that fit an int
// the cast cannot overflow.
Error whole_number(const std::string& word, double lo, double hi, const char* what, int& out) {
    double v;
    if (auto e = number_arg(word, lo, hi, what, v)) return e;
    if (v != std::floor(v)) return std::string(what) + " " + word + " is not a whole number";
    out = static_cast<int>(v);
    return std::nullopt;
}

// The control named by `word`, or a message listing the names.
template <typename T>
Error named(const std::string& word, std::optional<T> (*lookup)(std::string_view),
            std::span<const std::string_view> names, const char* kind, T& out) {
    const std::optional<T> found = lookup(word);
    if (!found) return unknown_name(kind, word, names);
    out = *found;
    return std::nullopt;
}

// Shared by the three button actions. A Parsed with an empty error means success, and only then is
// b set, so callers test the error before they use b.
Parsed parse_button(const Args& args, size_t max_args, sim::Button& b) {
    if (auto e = arg_count(args, 1, max_args, max_args == 1 ? "BUTTON" : "BUTTON [SECONDS]")) return Parsed::fail(*e);
    if (auto e = named(args[0], sim::button_by_name, sim::button_names(), "button", b)) return Parsed::fail(*e);
    return {};
}

Parsed parse_press(const Args& args, const Options&) {
    sim::Button b;
    if (Parsed p = parse_button(args, 1, b); !p.error.empty()) return p;
    return {[b](Run&) { sim::board().press(b); }, {}};
}

Parsed parse_release(const Args& args, const Options&) {
    sim::Button b;
    if (Parsed p = parse_button(args, 1, b); !p.error.empty()) return p;
    return {[b](Run&) { sim::board().release(b); }, {}};
}

Parsed parse_tap(const Args& args, const Options&) {
    sim::Button b;
    if (Parsed p = parse_button(args, 2, b); !p.error.empty()) return p;
    double secs = kDefaultTapSeconds;
    if (args.size() == 2)
        if (auto e = number_arg(args[1], 0.001, kMaxTapSeconds, "SECONDS", secs)) return Parsed::fail(*e);
    // Seconds become nanoseconds, rounded so that a product just under a whole number does not
    // lose one: 0.1 gives 100000000.
    const sim::Time hold = static_cast<sim::Time>(std::llround(secs * 1e9));
    return {[b, hold](Run&) {
                sim::board().press(b);
                // The release is queued from the moment the step runs, not from when the script
                // was read. The action returns at once, so other steps can run while the button is
                // held.
                sim::mcu().sched.at(sim::mcu().now() + hold, [b] { sim::board().release(b); });
            },
            {}};
}

Parsed parse_stick(const Args& args, const Options&) {
    if (auto e = arg_count(args, 2, 2, "NAME PERCENT")) return Parsed::fail(*e);
    sim::Stick s;
    int percent;
    if (auto e = named(args[0], sim::stick_by_name, sim::stick_names(), "stick", s)) return Parsed::fail(*e);
    if (auto e = whole_number(args[1], -100, 100, "PERCENT", percent)) return Parsed::fail(*e);
    return {[s, percent](Run&) { sim::board().set_stick(s, percent); }, {}};
}

Parsed parse_switch(const Args& args, const Options&) {
    if (auto e = arg_count(args, 2, 2, "NAME POSITION")) return Parsed::fail(*e);
    sim::Switch sw;
    int pos;
    if (auto e = named(args[0], sim::switch_by_name, sim::switch_names(), "switch", sw)) return Parsed::fail(*e);
    // The highest position depends on the switch as fitted: one with three positions takes 0 to 2,
    // one with two only 0 and 1.
    const int positions = sim::Board::fitted_positions(sw, sim::Board::kDefaultAddonSwitches);
    if (auto e = whole_number(args[1], 0, positions - 1, "POSITION", pos)) return Parsed::fail(*e);
    return {[sw, pos](Run&) { sim::board().set_switch(sw, pos); }, {}};
}

Parsed parse_battery(const Args& args, const Options&) {
    if (auto e = arg_count(args, 1, 1, "MILLIVOLTS")) return Parsed::fail(*e);
    int mv;
    // The lower limit of 0 is what makes the cast to unsigned below keep the value.
    if (auto e = whole_number(args[0], 0, kMaxBatteryMv, "MILLIVOLTS", mv)) return Parsed::fail(*e);
    return {[mv](Run&) { sim::board().set_battery_mv(static_cast<unsigned>(mv)); }, {}};
}

// The stick mode in tx.ini's top lines ("mode=2"), as the firmware reads it.
int stick_mode(const std::optional<std::string>& tx_ini) {
    if (!tx_ini) return kDefaultStickMode;
    std::istringstream in(*tx_ini);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        // Only the lines above the first section count; a mode key inside a section means
        // something else and must not be picked up.
        if (line[start] == '[') break;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(start, eq - start);
        // Removes blanks before the equals sign, so "mode = 3" gives the key mode. If the key is
        // nothing but blanks, npos + 1 wraps to 0 and the whole key is erased.
        key.erase(key.find_last_not_of(" \t") + 1);
        // atoi skips leading blanks and stops at the first character that is not a digit, so a
        // carriage return at the end of the line does no harm. Text without a number gives 0,
        // which attach() treats like modes 1 and 3.
        if (!strcasecmp(key.c_str(), "mode")) return std::atoi(line.c_str() + eq + 1);
    }
    return kDefaultStickMode;
}

// A throttle stick has no spring: it stays where it was left, at the low
// end, so a model's start-up safety check passes unless a script or the UI
// moves it. Modes 2 and 4 put the throttle on the left stick.
void attach(Run&) {
    // The name is in the form of a FAT directory entry: eight characters padded with spaces, then
    // three for the extension, without a dot.
    const int mode = stick_mode(read_root_file(sim::flash_store(), "TX      INI"));
    sim::board().set_stick(mode == 2 || mode == 4 ? sim::Stick::LeftV : sim::Stick::RightV, -100);
}

// Initialising this constant is what registers the extension; nothing else in this file refers to
// it.
const bool registered = add_extension({
    .name = "inputs",
    .options = {},
    .outputs = {},
    .actions = {{"press", parse_press},
                {"release", parse_release},
                {"tap", parse_tap},
                {"stick", parse_stick},
                {"switch", parse_switch},
                {"battery", parse_battery}},
    .accept = {},
    .attach = attach,
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu
