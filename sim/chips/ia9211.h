// The IA9211 on-screen-display chip as the transmitter wires it: SPI1 with
// chip select PB0, video enable PB9, video channel PA0/PA8/PA15 (inverted).
//
// Bus side: each chip-select frame is one command. A frame starting 0xC0
// (white) or 0xC2 (other colour) is a burst of character codes written from
// the current address up to the end byte 0x7F; a first byte of 0x80 or more
// starts a two-byte command word (0x88xx: address = xx & 0x7ff, 32 addresses
// a chip row; 0x98rr / 0x98(0x40|rr): chip row rr single / double height);
// any other byte is a one-byte command (0x00 resets the chip; 0x41 / 0x45
// switch the video picture under the overlay on / off).
//
// What the screen shows: chip rows stack from the top, a double-height row
// covering two lines, until 12 lines are full. A single row shows chip
// columns 0..23; a double row shows columns 0..11, each glyph two columns
// wide (the glyph, then a blank, in text()).
//
// Chip codes back to text (glyph()):
//   0x00-0x09 '0'-'9' (the letter O shares 0x00 and reads back as '0')
//   0x0A : 0x0B < 0x0C > 0x0D - 0x0E . 0x0F ,      0x10 blank
//   0x11-0x1E 'A'-'N'    0x20-0x2A 'P'-'Z'    0x51-0x6A 'a'-'z'
//   0x3B ) 0x3C ( 0x3D ^ 0x3E ` 0x3F $    0x50 ?
//   0x6B ; 0x6C * 0x6D / 0x6E =    0x73 %   0x75 &   0x7C ]   0x7D [
//   0x1F (the substitute glyph) and every other code: '~'
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/mcu/spi.h"

namespace sim {

class Ia9211 : public SpiDevice {
  public:
    static constexpr int kCols = 24, kLines = 12, kRows = 16, kRowPitch = 32;
    static constexpr uint8_t kBlank = 0x10;

    Ia9211(GpioPort& pa, GpioPort& pb);
    uint8_t exchange(uint8_t mosi) override;
    void selected(bool on) override;

    // Back door.
    uint8_t code(int row, int col) const { return ram_[row][col]; }
    bool white(int row, int col) const { return white_[row][col]; }
    bool double_height(int row) const { return double_[row]; }
    bool overlay_video() const { return overlay_video_; }  // last 0x41 / 0x45
    bool video_enable_pin() const;                         // PB9
    int video_channel() const;                             // 0..7 from the pins
    // The screen as text: 12 lines of exactly 24 characters.
    std::array<std::string, kLines> text() const;
    static char glyph(uint8_t code);
    // Counts every change of what the screen shows (for redraws).
    uint64_t generation() const { return generation_; }
    // Frames received, kept only once asked for (tests).
    void keep_frames(bool on) { keep_frames_ = on; }
    const std::vector<std::vector<uint8_t>>& frames() const { return frames_; }
    void clear_frames() { frames_.clear(); }

  private:
    void decode(const std::vector<uint8_t>& f);
    void command(uint16_t word);
    void reset();
    GpioPort& pa_;
    GpioPort& pb_;
    bool in_frame_ = false;
    std::vector<uint8_t> frame_;
    std::array<std::array<uint8_t, kRowPitch>, kRows> ram_;
    std::array<std::array<bool, kRowPitch>, kRows> white_;
    std::array<bool, kRows> double_;
    uint16_t addr_ = 0;
    bool overlay_video_ = false;
    uint64_t generation_ = 0;
    bool keep_frames_ = false;
    std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace sim
