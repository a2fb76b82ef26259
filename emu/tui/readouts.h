// What the terminal UI reads from the firmware, kept apart from the curses
// code (curses macros and firmware names collide).
#pragma once
#include <cstdint>

namespace emu::tui {

constexpr int kChannels = 16;
// Output channel `ch` (0-based) as the mixer last wrote it, +-10000 = +-100 %.
int32_t channel_value(int ch);

}  // namespace emu::tui
