/*
 * Recognises a channel frame by its length and leading bytes, then unpacks each channel as a raw
 * value and a percentage. The unpackers check no bounds themselves, so decode_wired_frame() must
 * match the size first.
 */
#include "sim/observers/wired_frames.h"

#include <cmath>

namespace sim {
namespace {
constexpr int kChannels11 = 16;

WiredFrame from_field11(const char* protocol, const uint8_t* field) {
    WiredFrame f{protocol, {}, {}};
    for (int c = 0; c < kChannels11; ++c) {
        const int v = unpack11(field, c);
        f.values.push_back(v);
        // 992 is the centre and 8 steps make one percent: 1792 gives 100, 192 gives -100.
        f.percent.push_back(static_cast<int>(std::lround((v - 992) / 8.0)));
    }
    return f;
}

WiredFrame from_sumd(const std::vector<uint8_t>& b) {
    WiredFrame f{"SUMD", {}, {}};
    for (int c = 0; c < b[2]; ++c) {
        const int v = b[3 + 2 * c] << 8 | b[4 + 2 * c];
        f.values.push_back(v);
        f.percent.push_back(static_cast<int>(std::lround((v - 12000) / 32.0)));
    }
    return f;
}
}  // namespace

int unpack11(const uint8_t* field, int c) {
    int v = 0;
    for (int b = 0; b < 11; ++b) {
        // Channel 1 starts at bit 11, which is bit 3 of byte 1.
        const int bit = 11 * c + b;
        if (field[bit / 8] & (1u << (bit % 8))) v |= 1 << b;
    }
    return v;
}

std::optional<WiredFrame> decode_wired_frame(const std::vector<uint8_t>& b) {
    if (b.size() == 26 && b[0] == 0xEE && b[1] == 0x18 && b[2] == 0x16) return from_field11("CRSF", &b[3]);
    if (b.size() == 25 && b[0] == 0x0F) return from_field11("SBUS", &b[1]);
    // The size must agree with the channel count in b[2]: 12 channels need 29 bytes.
    if (b.size() >= 5 && b[0] == 0xA8 && b[1] == 0x01 && b.size() == 2u * b[2] + 5) return from_sumd(b);
    return std::nullopt;
}

}  // namespace sim
