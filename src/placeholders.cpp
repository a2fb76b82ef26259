// Stand-ins for the subsystems that are not built yet (see placeholders.h).
#include "placeholders.h"

#include "cm3/cortex.h"
#include "cm3/gpio.h"
#include "cm3/rcc.h"
#include "cm3/spi.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "mixer.h"
#include "music.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/fault.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/drivers/usb/usb.h"
#include "target/tx/tazu/common/ppmin.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"
#include "timer.h"

PlaceholderLog placeholder_log = {.flash_write_enable = 1};

// Sound
void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void MUSIC_Play(Music music) { ++placeholder_log.music_played[music]; }
void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    placeholder_log.sound_frequency = frequency;
    placeholder_log.sound_volume = volume;
}
void SOUND_StartWithoutVibrating(unsigned, u16 (*)(void)) { ++placeholder_log.beeps; }

// Configuration records and files
Transmitter_t Transmitter = {
    .current_model = 1, .language = 0, .backlight = 5, .contrast = 5, .telem = 0,
    .music_shutdown = 0, .extra_hardware = 0, .mode = MODE_2, .batt_alarm = 6600,
    .batt_critical = 6200, .batt_warning_interval = 30, .telem_alert_interval = 15,
    .power_alarm = 0, .splash_delay = 35, .volume = 10, .module_poweramp = 0,
    .vibration_state = 0, .ignore_src = 0, .ignore_buttons = 0, .module_enable = {},
    .module_config = {}, .txid = 0, .calibration = {}, .touch = {},
    .auto_dimmer = {20000, 0}, .countdown_timer_settings = {30000, 10000, 10000},
};
struct Model Model;
Display_t Display;
void CONFIG_LoadTx(void) {}
void CONFIG_SaveTxIfNeeded(void) { ++placeholder_log.tx_saves; }
u8 CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }
u8 CONFIG_ReadModel(u8) { return 1; }
void CONFIG_SaveModelIfNeeded(void) { ++placeholder_log.model_saves; }
void CONFIG_ReadDisplay(void) {}
void CONFIG_ReadLang(u8) {}

// Storage
// Until the flash driver exists, set up the SPI1 bus it owns and shares
// with the display chip.
void SPIFlash_Init(void) {
    rcc_periph_clock_enable(RCC_GPIOA);
    rcc_periph_clock_enable(RCC_SPI1);
    gpio_set_mode(GPIOA, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_ALTFN_PUSHPULL, GPIO5 | GPIO7);
    gpio_set_mode(GPIOA, GPIO_MODE_INPUT, GPIO_CNF_INPUT_FLOAT, GPIO6);
    spi_init_master(SPI1, SPI_CR1_BAUDRATE_FPCLK_DIV_8, SPI_CR1_CPOL_CLK_TO_0_WHEN_IDLE,
                    SPI_CR1_CPHA_CLK_TRANSITION_1, SPI_CR1_DFF_8BIT, SPI_CR1_MSBFIRST);
    spi_enable_software_slave_management(SPI1);
    spi_set_nss_high(SPI1);
    spi_enable(SPI1);
}
void SPIFlash_BlockWriteEnable(u8 enable) { placeholder_log.flash_write_enable = enable; }
int FS_Init(void) { return 1; }
tazu_FILE* tazu_fopen(const char*, const char*) { return nullptr; }
int tazu_fclose(tazu_FILE*) { return 0; }
int tazu_fputc(int c, tazu_FILE*) { return c; }

// Protocols and serial port
void SPI_ProtoInit(void) {}
void PROTOCOL_Init(u8) {}
void PROTOCOL_InitModules(void) { ++placeholder_log.protocol_init_modules; }
void PROTOCOL_CheckDialogs(void) {}

// GUI
void GUI_HandleButtons(u8) {}
void GUI_HandleInput(int source, int) {
    placeholder_log.gui_input_source = source;
    ++placeholder_log.gui_inputs;
}
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep,
                         u8* changed) {
    const s32 step = static_cast<s32>(dir == 1 || dir == -1 ? shortstep : longstep);
    s32 next = value;
    if (dir > 0 && value < max) next = value + step > max ? max : value + step;
    if (dir < 0 && value > min) next = value - step < min ? min : value - step;
    if (changed) *changed = next != value;
    return next;
}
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
void MSC_Enable(void) {}
void fault_handler_c(u32*, int) {
    for (;;) cm_wait_for_interrupt();
}
