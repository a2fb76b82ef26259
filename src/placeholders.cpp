// Stand-ins for the subsystems that are not built yet (see placeholders.h).
#include "placeholders.h"

#include "buttons.h"
#include "cm3/cortex.h"
#include "cm3/gpio.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "mixer.h"
#include "music.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "screen/text/lcd.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/buttons.h"
#include "target/drivers/mcu/stm32/fault.h"
#include "target/drivers/usb/usb.h"
#include "target/tx/tazu/common/ppmin.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"
#include "timer.h"

PlaceholderLog placeholder_log = {8000, 0, 0, 0, {}, 0};

// Sound
void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void MUSIC_Play(Music music) { ++placeholder_log.music_played[music]; }

// Configuration records and files
struct Model Model;
u8 CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }
u8 CONFIG_ReadModel(u8) { return 1; }
void CONFIG_SaveModelIfNeeded(void) { ++placeholder_log.model_saves; }

// Inputs and mixing
void CHAN_Init(void) {}
void CHAN_SetSwitchCfg(const char*) {}
void ADC_Filter(void) {}
u16 PWR_ReadVoltage(void) { return placeholder_log.battery_mv; }
void Initialize_ButtonMatrix(void) {}
u32 ScanButtons(void) { return 0; }
void BUTTON_Handler(void) {}
void INPUT_CheckChanges(void) {}
void MIXER_Init(void) {}
void MIXER_CalcChannels(void) {}
s32 MIXER_SourceAsBoolean(u8) { return 0; }

// Protocols and serial port
void PPMin_TIM_Init(void) {}
void SPI_ProtoInit(void) {}
void MCU_InitModules(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO12);
    gpio_set(GPIOB, GPIO12);
    Transmitter.module_enable[CYRF6936] = {GPIOB, GPIO12};
    Transmitter.module_poweramp = 1;
}
void PROTOCOL_Init(u8) {}
void PROTOCOL_InitModules(void) { ++placeholder_log.protocol_init_modules; }
void PROTOCOL_CheckDialogs(void) {}

// Display and GUI
void LCD_Init(void) {}
void LCD_Clear(unsigned) {}
unsigned LCD_SetFont(unsigned) { return 1; }
void LCD_SetFontColor(u16) {}
void LCD_Contrast(unsigned) {}
void LCD_DrawUSBLogo(int, int) {}
u8 FONT_GetFromString(const char*) { return 1; }
void SPITouch_Init(void) {}
void VIDEO_Enable(int) {}
void VIDEO_SetChannel(int) {}
void VIDEO_Contrast(int) {}
void VIDEO_Brightness(int) {}
u8 VIDEO_GetStandard(void) { return 0xfe; }
void VIDEO_SetStandard(u8) {}
void GUI_HandleButtons(u8) {}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}

// Pages
void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) { ++placeholder_log.page_tests; }
void PAGE_ShowLowBattDialog(void) { ++placeholder_log.low_batt_dialogs; }

// Timers, telemetry, data log, USB, crash log
void TIMER_Update(void) {}
void TELEMETRY_Alarm(void) {}
void DATALOG_Init(void) {}
void DATALOG_Update(void) {}
// Only the connect line for now, so the board sees the USB mode.
void MSC_Enable(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO10);
    gpio_clear(GPIOB, GPIO10);
}
void init_err_handler(void) {}
void fault_handler_c(u32*, int) {
    for (;;) cm_wait_for_interrupt();
}
