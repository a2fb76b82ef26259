// IA9211 driver: the command transport, chip set-up, character codes and the
// video controls. The SPI bus itself belongs to the flash driver, which sets
// it up; the chip only needs its own select line.
#include "target/drivers/display/spi/video_ia9211.h"

#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"
#include "screen/text/lcd.h"

namespace {

constexpr u32 kByteWait = 100, kResetWait = 800;
constexpr u16 kVideoEnablePin = GPIO9;                        // on GPIOB
constexpr u16 kChipSelectPin = GPIO0;                         // on GPIOB
constexpr u16 kChannelPins[3] = {GPIO0, GPIO8, GPIO15};       // on GPIOA
constexpr u8 kVideoOn = 0x41, kVideoOff = 0x45;
constexpr u16 kInitCommands[] = {0x1E, 0x22, 0x32, 0x49, 0x52, 0x9007, 0xB000, kVideoOff, 0x80C4};
constexpr u8 kSubstitute = 0x1F;

// Character codes for ' ' (32) to 'z' (122).
constexpr u8 map_rom[91] = {
    0x10, 0x1F, 0x1F, 0x10, 0x3F, 0x73, 0x75, 0x1F, 0x3C, 0x3B, 0x6C, 0x1F, 0x0F, 0x0D, 0x0E, 0x6D,  // ' '../
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,                                      // 0..9
    0x0A, 0x6B, 0x0B, 0x6E, 0x0C, 0x50, 0x1F,                                                        // :..@
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E,              // A..N
    0x00,                                                                                            // O
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A,                                // P..Z
    0x7D, 0x1F, 0x7C, 0x3D, 0x10, 0x3E,                                                              // [..`
    0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D,                    // a..m
    0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A,                    // n..z
};
static_assert(sizeof map_rom == 'z' - ' ' + 1);

u8 video_enabled;

// The chip needs a pause around every byte; a count of loop turns.
void busy_wait(u32 turns) {
    volatile u32 n = turns;
    while (n) n = n - 1;
}

}  // namespace

u8 IA9211_map_char(u32 c) { return c >= ' ' && c <= 'z' ? map_rom[c - ' '] : kSubstitute; }

void LCD_CMDLength(const u8* cmd, u8 length) {
    gpio_clear(GPIOB, kChipSelectPin);
    busy_wait(kByteWait);
    for (u8 i = 0; i < length; ++i) {
        spi_xfer(SPI1, cmd[i]);
        busy_wait(kByteWait);
    }
    gpio_set(GPIOB, kChipSelectPin);
    busy_wait(kByteWait);
}

void LCD_Cmd(u16 cmd) {
    const u8 bytes[2] = {static_cast<u8>(cmd >> 8), static_cast<u8>(cmd)};
    if (cmd > 0xFF) LCD_CMDLength(bytes, 2);
    else LCD_CMDLength(bytes + 1, 1);
}

// Resets the driver's view of the chip along with the chip: every row single
// height, the video picture off.
void LCD_Init(void) {
    cur_str.font = default_font;
    is_double_row = 0;
    video_enabled = 0;
    lcd_forget_cells();
    rcc_periph_clock_enable(RCC_GPIOB);
    rcc_periph_clock_enable(RCC_GPIOA);
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, kChipSelectPin | kVideoEnablePin);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL,
                  kChannelPins[0] | kChannelPins[1] | kChannelPins[2]);
    gpio_clear(GPIOB, kVideoEnablePin);
    gpio_clear(GPIOA, kChannelPins[0] | kChannelPins[1] | kChannelPins[2]);
    gpio_set(GPIOB, kChipSelectPin);
    LCD_Cmd(0x00);
    busy_wait(kResetWait);
    for (u16 cmd : kInitCommands) LCD_Cmd(cmd);
}

void LCD_ShowVideo(u8 enable) {
    if (enable == video_enabled) return;
    if (enable) {
        gpio_set(GPIOB, kVideoEnablePin);
        LCD_Cmd(kVideoOn);
    } else {
        gpio_clear(GPIOB, kVideoEnablePin);
        LCD_Cmd(kVideoOff);
    }
    video_enabled = enable;
}

void VIDEO_Enable(int on) { LCD_ShowVideo(on ? 1 : 0); }

// The select lines are inverted: a set channel bit drives its pin low.
void VIDEO_SetChannel(int ch) {
    for (int b = 0; b < 3; ++b) {
        if (ch & (1 << b)) gpio_clear(GPIOA, kChannelPins[b]);
        else gpio_set(GPIOA, kChannelPins[b]);
    }
}

// This chip reports no video standard; callers treat only 1..7 as detected.
u8 VIDEO_GetStandard(void) { return 254; }
void VIDEO_SetStandard(u8) {}
void VIDEO_Contrast(int) {}
void VIDEO_Brightness(int) {}
