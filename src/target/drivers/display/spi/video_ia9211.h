// The IA9211 on-screen-display chip on SPI1 (chip select PB0), its video
// enable (PB9) and video input select (PA0, PA8, PA15, inverted).
#pragma once
#include "common.h"

// Chip commands the text routines send.
constexpr u16 IA9211_ROW_SINGLE = 0x9800;  // OR the chip row
constexpr u16 IA9211_ROW_DOUBLE = 0x9840;
constexpr u16 IA9211_ADDRESS = 0x8800;     // OR column + row * 32
constexpr u8 IA9211_ROW_PITCH = 32;
constexpr u8 IA9211_BURST_WHITE = 0xC0;
constexpr u8 IA9211_BURST_COLOUR = 0xC2;
constexpr u8 IA9211_BURST_END = 0x7F;
constexpr u16 IA9211_WHITE = 0xFFFF;

u8 IA9211_map_char(u32 c);
// One chip-select frame.
void LCD_CMDLength(const u8* cmd, u8 length);
// Values above 0xFF go out as two bytes, high byte first.
void LCD_Cmd(u16 cmd);
void LCD_ShowVideo(u8 enable);
