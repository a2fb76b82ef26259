// The text display's drawing interface and the video controls.
#pragma once
#include "common.h"

void LCD_Init(void);
void LCD_Clear(unsigned i);
unsigned LCD_SetFont(unsigned idx);
void LCD_SetFontColor(u16 color);
void LCD_Contrast(unsigned contrast);
void LCD_DrawUSBLogo(int lcd_width, int lcd_height);
void SPITouch_Init(void);
void VIDEO_Enable(int on);
void VIDEO_SetChannel(int ch);
void VIDEO_Contrast(int contrast);
void VIDEO_Brightness(int brightness);
u8 VIDEO_GetStandard(void);
void VIDEO_SetStandard(u8 standard);
// The font id for a font name of the display configuration.
u8 FONT_GetFromString(const char* value);
