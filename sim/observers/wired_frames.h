// Reads the channel frames of the wired protocols (CRSF, SBUS, SUMD) back
// from the bytes a UART sent, for the terminal UI and for tests.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

struct WiredFrame {
    const char* protocol;
    std::vector<int> values;    // raw field values: 11-bit, or SUMD's 16-bit
    std::vector<int> percent;   // the same, as -100..100 % of travel
};

// Channel `c` of a field of 11-bit values packed least significant bit first.
int unpack11(const uint8_t* field, int c);
// The frame's protocol and channels; none when the bytes are no channel frame.
std::optional<WiredFrame> decode_wired_frame(const std::vector<uint8_t>& bytes);

}  // namespace sim
