/*
 * Collects the bytes of each chip-select frame, decodes the frame when the select is released, and
 * keeps the character memory that text() turns into screen lines. A frame either writes characters
 * from the current address on or carries one command, and the address carries over from frame to
 * frame. The video enable and channel do not come over the bus: they are read from the port pins
 * when asked for.
 */
#include "sim/chips/ia9211.h"

namespace sim {
namespace {

constexpr uint8_t kBurstWhite = 0xC0, kBurstColour = 0xC2, kBurstEnd = 0x7F;
constexpr int kEnablePin = 9;                   // PB9
constexpr int kChannelPins[3] = {0, 8, 15};     // PA0, PA8, PA15
constexpr uint16_t kAddrMask = 0x7ff;

constexpr std::array<char, 128> make_glyphs() {
    std::array<char, 128> g{};
    // Filled first, so that codes given no character below read back as '~'.
    for (char& c : g) c = '~';
    for (int i = 0; i < 10; ++i) g[0x00 + i] = static_cast<char>('0' + i);
    for (int i = 0; i < 14; ++i) g[0x11 + i] = static_cast<char>('A' + i);
    for (int i = 0; i < 11; ++i) g[0x20 + i] = static_cast<char>('P' + i);
    for (int i = 0; i < 26; ++i) g[0x51 + i] = static_cast<char>('a' + i);
    const struct { uint8_t code; char c; } extra[] = {
        {0x0A, ':'}, {0x0B, '<'}, {0x0C, '>'}, {0x0D, '-'}, {0x0E, '.'}, {0x0F, ','}, {0x10, ' '},
        {0x3B, ')'}, {0x3C, '('}, {0x3D, '^'}, {0x3E, '`'}, {0x3F, '$'}, {0x50, '?'}, {0x6B, ';'},
        {0x6C, '*'}, {0x6D, '/'}, {0x6E, '='}, {0x73, '%'}, {0x75, '&'}, {0x7C, ']'}, {0x7D, '['},
    };
    for (const auto& e : extra) g[e.code] = e.c;
    return g;
}
constexpr std::array<char, 128> kGlyphs = make_glyphs();

}  // namespace

Ia9211::Ia9211(GpioPort& pa, GpioPort& pb) : pa_(pa), pb_(pb) { reset(); }

// Codes from 0x80 up lie past the end of the table.
char Ia9211::glyph(uint8_t code) { return code < kGlyphs.size() ? kGlyphs[code] : '~'; }

void Ia9211::reset() {
    for (auto& row : ram_) row.fill(kBlank);
    for (auto& row : white_) row.fill(true);
    double_.fill(false);
    addr_ = 0;
    overlay_video_ = false;
    // Counted up, not set to 0, so a viewer comparing it with the last value it saw notices the
    // reset.
    ++generation_;
}

uint8_t Ia9211::exchange(uint8_t mosi) {
    if (in_frame_) frame_.push_back(mosi);
    return 0xff;  // the chip never answers
}

// Bytes count only between a falling and a rising edge of the chip select:
// a floating select before the driver sets its pin up frames nothing.
void Ia9211::selected(bool on) {
    const bool was = in_frame_;
    in_frame_ = on;
    // Selecting starts with an empty buffer, and a release decodes only if a frame was open and
    // holds bytes; decode() relies on that when it reads f[0].
    if (on || !was || frame_.empty()) {
        frame_.clear();
        return;
    }
    if (keep_frames_) frames_.push_back(frame_);
    decode(frame_);
    frame_.clear();
}

void Ia9211::decode(const std::vector<uint8_t>& f) {
    if (f[0] == kBurstWhite || f[0] == kBurstColour) {
        for (size_t i = 1; i < f.size() && f[i] != kBurstEnd; ++i) {
            // 32 addresses make a row, and rows repeat after 16: address 0x205 (517) is row 16,
            // which wraps to row 0, column 5.
            const int row = (addr_ / kRowPitch) % kRows, col = addr_ % kRowPitch;
            ram_[row][col] = f[i];
            white_[row][col] = f[0] == kBurstWhite;
            addr_ = (addr_ + 1) & kAddrMask;
        }
        ++generation_;
    } else if (f[0] >= 0x80) {
        // A command word cut short after its first byte gets 0 as its second.
        command(static_cast<uint16_t>(f[0] << 8 | (f.size() > 1 ? f[1] : 0)));
    } else {
        command(f[0]);
    }
}

// 0x8865 sets the address to 0x065 (101), which is row 3, column 5. 0x9845 makes row 5 double
// height and 0x9805 makes it single again. Words that match no case are ignored.
void Ia9211::command(uint16_t word) {
    if ((word & 0xf800) == 0x8800) {
        addr_ = word & kAddrMask;
    } else if ((word & 0xff80) == 0x9800) {
        double_[(word & 0x3f) % kRows] = word & 0x40;
        ++generation_;
    } else if (word == 0x00) {
        reset();
    } else if (word == 0x41 || word == 0x45) {
        overlay_video_ = word == 0x41;
    }
}

bool Ia9211::video_enable_pin() const { return pb_.level(kEnablePin); }

// A low pin sets its bit: PA0 and PA15 low with PA8 high give 1 + 4 = 5.
int Ia9211::video_channel() const {
    int ch = 0;
    for (int b = 0; b < 3; ++b)
        if (!pa_.level(kChannelPins[b])) ch |= 1 << b;
    return ch;
}

std::array<std::string, Ia9211::kLines> Ia9211::text() const {
    std::array<std::string, kLines> out;
    int line = 0;
    for (int row = 0; row < kRows && line < kLines; ++row) {
        std::string s(kCols, ' ');
        if (double_[row]) {
            // Fills every second column; those between keep the blank from the string's initial
            // value.
            for (int c = 0; c < kCols / 2; ++c) s[2 * c] = glyph(ram_[row][c]);
        } else {
            for (int c = 0; c < kCols; ++c) s[c] = glyph(ram_[row][c]);
        }
        out[line++] = s;
        // The second half repeats the same text, and is left out if the row began on the last
        // line.
        if (double_[row] && line < kLines) out[line++] = s;
    }
    return out;
}

}  // namespace sim
