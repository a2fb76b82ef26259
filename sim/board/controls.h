// The transmitter's controls as the user knows them, with the names that
// test scripts and the emulator use for them.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sim {

// The pots, in the order of the ADC inputs they feed.
enum class Stick : uint8_t { RightH, LeftV, RightV, LeftH, Aux2 };
// The built-in switches, then the two add-on switches.
enum class Switch : uint8_t { Hold, Trn, Fmode, Mix, Gear, AilDr, SwA, SwB };
// The firmware's button numbers.
enum class Button : uint8_t {
    TrimLvNeg = 1, TrimLvPos, TrimRvNeg, TrimRvPos, TrimLhNeg, TrimLhPos, TrimRhNeg, TrimRhPos,
    Left, Right, Down, Up, Enter, Exit,
};
constexpr int kNumButtons = 14;
// How the add-on switches are fitted: two 2-position, one 3-position (SW B)
// or two 3-position switches.
enum class AddonSwitches : uint8_t { None, TwoByTwo, ThreeByOne, ThreeByTwo };

// Names compare without regard to case: RIGHT_H, HOLD, TRIMLV-, ENTER, ...
std::optional<Stick> stick_by_name(std::string_view name);
std::optional<Switch> switch_by_name(std::string_view name);
std::optional<Button> button_by_name(std::string_view name);
// The names in enum order (buttons: number 1 first).
std::span<const std::string_view> stick_names();
std::span<const std::string_view> switch_names();
std::span<const std::string_view> button_names();

}  // namespace sim
