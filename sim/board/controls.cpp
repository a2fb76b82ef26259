/*
 * Looks up sticks, switches and buttons by name, ignoring case, and lists their names. One
 * template searches a table per control kind and turns the index found into the enum value, so
 * each table must keep the order of its enum.
 */
#include "sim/board/controls.h"

#include <cctype>

namespace sim {
namespace {
bool same(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so the loop can index both views with one counter.
    if (a.size() != b.size()) return false;
    // toupper is defined only for unsigned char values and EOF, hence the casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Index i of the table names value i (buttons: number i + 1).
template <typename T, size_t N>
std::optional<T> find(const std::string_view (&names)[N], std::string_view name, int first) {
    // `first` is the enum value of entry 0. With 1 for buttons, "exit" is found at index 13 and
    // becomes 14, Button::Exit. An unknown name gives nullopt.
    for (size_t i = 0; i < N; ++i)
        if (same(names[i], name)) return static_cast<T>(static_cast<int>(i) + first);
    return std::nullopt;
}

constexpr std::string_view kSticks[] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H", "AUX2"};
constexpr std::string_view kSwitches[] = {"HOLD", "TRN", "FMODE", "MIX", "GEAR", "AIL_DR", "SWA", "SWB"};
constexpr std::string_view kButtons[] = {"TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-",
                                         "TRIMLH+", "TRIMRH-", "TRIMRH+", "LEFT",    "RIGHT",
                                         "DOWN",    "UP",      "ENTER",   "EXIT"};
static_assert(std::size(kButtons) == kNumButtons);
}  // namespace

std::optional<Stick> stick_by_name(std::string_view name) { return find<Stick>(kSticks, name, 0); }
std::optional<Switch> switch_by_name(std::string_view name) { return find<Switch>(kSwitches, name, 0); }
std::optional<Button> button_by_name(std::string_view name) { return find<Button>(kButtons, name, 1); }
// The spans view static tables, so they stay valid for the whole run.
std::span<const std::string_view> stick_names() { return kSticks; }
std::span<const std::string_view> switch_names() { return kSwitches; }
std::span<const std::string_view> button_names() { return kButtons; }

}  // namespace sim
