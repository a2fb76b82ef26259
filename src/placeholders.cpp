// Stand-ins for the subsystems that are not built yet (see placeholders.h).
#include "placeholders.h"

#include "buttons.h"
#include "cm3/cortex.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/model.h"
#include "config/model_names.h"
#include "curves.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "music.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "screen/text/lcd.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/input/buttons.h"
#include "target/drivers/mcu/stm32/fault.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/drivers/usb/usb.h"
#include "target/tx/tazu/common/ppmin.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"
#include "timer.h"

PlaceholderLog placeholder_log = {8000, 0, 0, 0, 1, {}, 0, nullptr};

// Sound
void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void MUSIC_Play(Music music) { ++placeholder_log.music_played[music]; }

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
Display_t Display;
void CONFIG_LoadTx(void) {}
void CONFIG_SaveTxIfNeeded(void) { ++placeholder_log.tx_saves; }
void CONFIG_ReadDisplay(void) {}
void CONFIG_ReadLang(u8) {}
void CONFIG_EnableLanguage(int) {}

// Storage
void SPIFlash_Init(void) {}
void SPIFlash_BlockWriteEnable(u8 enable) { placeholder_log.flash_write_enable = enable; }
int FS_Init(void) { return 1; }
tazu_FILE* tazu_fopen(const char*, const char*) { return nullptr; }
tazu_FILE* tazu_fopen2(FATFS*, const char*, const char*) { return nullptr; }
int tazu_fclose(tazu_FILE*) { return 0; }
int tazu_fseek(tazu_FILE*, s32, int) { return -1; }
s32 tazu_ftell(tazu_FILE*) { return -1; }
void fempty_tail(tazu_FILE*) {}
int CONFIG_IniParse(const char*, ini_handler, void*) { return -1; }
int tazu_fputc(int c, tazu_FILE*) { return c; }

// Inputs and mixing
void CHAN_Init(void) {}
void ADC_Filter(void) {}
u16 PWR_ReadVoltage(void) { return placeholder_log.battery_mv; }
void Initialize_ButtonMatrix(void) {}
u32 ScanButtons(void) { return 0; }
void BUTTON_Handler(void) {}
void INPUT_CheckChanges(void) {}
void MIXER_Init(void) {}
void MIXER_CalcChannels(void) {}
s32 MIXER_SourceAsBoolean(u8) { return 0; }
void MIXER_SetDefaultLimit(struct Limit* limit) {
    limit->max = 150;
    limit->min = 150;
    limit->servoscale = 100;
    limit->servoscale_neg = 0;
    limit->displayscale = 100;
    strlcpy(limit->displayformat, "%3d%%", sizeof(limit->displayformat));
}
int MIXER_SetMixers(struct Mixer*, int) { return 1; }
void MIXER_RegisterTrimButtons(void) {}
unsigned CURVE_NumPoints(struct Curve* curve) {
    const unsigned type = curve->type & CURVE_TYPE_MASK;
    if (type > CURVE_DEADBAND) return type < CURVE_LAST ? 2 * type - 15 : 0;
    if (type >= CURVE_EXPO) return 2;
    return type >= CURVE_MIN_MAX ? 1 : 0;
}
void STDMIXER_Preset(void) {}
void STDMIXER_SetChannelOrderByProtocol(void) {}

namespace {
struct InputName {
    const char* name;
    s8 pos;
};
constexpr InputName kInputs[INP_LAST] = {
    {"None", -1}, {"AIL", -1}, {"ELE", -1}, {"THR", -1}, {"RUD", -1}, {"AUX2", -1},
    {"HOLD", 0}, {"HOLD", 1}, {"TRN", 0}, {"TRN", 1}, {"FMODE", 0}, {"FMODE", 1}, {"FMODE", 2},
    {"MIX", 0}, {"MIX", 1}, {"MIX", 2}, {"GEAR", 0}, {"GEAR", 1}, {"AIL DR", 0}, {"AIL DR", 1},
    {"SW A", 0}, {"SW A", 1}, {"SW A", 2}, {"SW B", 0}, {"SW B", 1}, {"SW B", 2},
};
const char* source_name(char* str, unsigned src, bool with_pos, bool real) {
    const unsigned idx = src & 0x7f;
    const char* inv = src & 0x80 ? "!" : "";
    if (idx == 0) tfp_sprintf(str, "None");
    else if (idx < INP_LAST && (kInputs[idx].pos < 0 || !with_pos)) tfp_sprintf(str, "%s%s", inv, kInputs[idx].name);
    else if (idx < INP_LAST) tfp_sprintf(str, "%s%s%d", inv, kInputs[idx].name, kInputs[idx].pos);
    else if (idx < 42) tfp_sprintf(str, "%s%s%d", inv, "Ch", idx - 25);
    else if (idx < 52 && !real && Model.virtname[idx - 42][0]) tfp_sprintf(str, "%s%s", inv, Model.virtname[idx - 42]);
    else if (idx < 52) tfp_sprintf(str, "%s%s%d", inv, "Virt", idx - 41);
    else tfp_sprintf(str, "%s%s%d", inv, "PPM", idx - 51);
    return str;
}
}  // namespace
const char* INPUT_SourceName(char* str, unsigned src) { return source_name(str, src, true, false); }
const char* INPUT_SourceNameReal(char* str, unsigned src) { return source_name(str, src, true, true); }
const char* INPUT_SourceNameAbbrevSwitch(char* str, unsigned src) { return source_name(str, src, false, false); }
const char* INPUT_SourceNameAbbrevSwitchReal(char* str, unsigned src) { return source_name(str, src, false, true); }
const char* INPUT_MapSourceName(unsigned idx, unsigned* val) {
    constexpr InputName kAliases[] = {{"DR", 19}, {"RUD DR", 19}, {"ELE_DR", 19}, {"AIL_DR", 19},
                                      {"GEAR", 17}, {"RUD DR0", 18}, {"RUD DR1", 19}, {"ELE DR0", 18},
                                      {"ELE DR1", 19}, {"DR0", 18}, {"DR1", 19}};
    if (idx >= 11) return nullptr;
    *val = static_cast<unsigned>(kAliases[idx].pos);
    return kAliases[idx].name;
}
const char* INPUT_ButtonName(unsigned button) {
    constexpr const char* kButtons[] = {"None", "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+",
                                        "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "Left",
                                        "Right", "Down", "Up", "Enter", "Exit"};
    return button < 15 ? kButtons[button] : "";
}
int INPUT_SwitchPos(unsigned src) {
    const unsigned idx = src & 0x7f;
    return idx < INP_LAST ? kInputs[idx].pos : -1;
}
int INPUT_NumSwitchPos(unsigned src) {
    const unsigned idx = src & 0x7f;
    if (INPUT_SwitchPos(idx) < 0) return 0;
    unsigned last = idx;
    while (last + 1 < INP_LAST && str_ieq(kInputs[last + 1].name, kInputs[idx].name)) ++last;
    return kInputs[last].pos + 1;
}

// Protocols and serial port
void UART_Initialize(void) {}
int UART_IsEnabled(void) { return 0; }
void UART_SendByte(u8) {}
void PPMin_TIM_Init(void) {}
void PPMin_Start(void) {}
void PPMin_Stop(void) {}
void SPI_ProtoInit(void) {}
void PROTOCOL_Init(u8) {}
void PROTOCOL_DeInit(void) {}
void PROTOCOL_Load(int) {}
namespace {
constexpr const char* kProtocolNames[PROTOCOL_COUNT] = {
    "None", "TAZU", "WK2801", "WK2601", "WK2401", "DSM2", "DSMX", "J6Pro", "WFLY", "Flysky",
    "AFHDS-2A", "Joysway", "Bugs3", "Frsky", "Frsky-V8", "FrskyX", "Redpine", "Skyartec", "S-FHSS",
    "Corona", "Hitec", "E010", "Radiolink", "V202", "SLT", "HiSky", "YD717", "SymaX", "CFlie",
    "H377", "HM830", "KN", "ESky150", "ESky", "CX10", "CG023", "HonTai", "FY326", "Bayang",
    "H8-3D", "MJXq", "MT99XX", "ASSAN", "FQ777", "Q303", "GW008", "DM002", "Bugs3Mini", "E012",
    "E015", "NCC1701", "V911S", "GD00X", "LOLI", "Propel", "V761", "PPM", "USBHID", "CRSF", "SBUS",
    "SUMD", "PXX", "XN297Dump"};
}  // namespace
const char* PROTOCOL_GetName(u16 idx) { return idx < PROTOCOL_COUNT ? kProtocolNames[idx] : "None"; }
int PROTOCOL_GetRadio(u16 idx) {
    if (idx <= 8) return CYRF6936;
    if (idx <= 12) return A7105;
    if (idx <= 22) return CC2500;
    if (idx <= 55 || idx == 62) return NRF24L01;
    return idx == 61 ? R9M : TX_MODULE_LAST;
}
int PROTOCOL_HasPowerAmp(int idx) {
    const int radio = PROTOCOL_GetRadio(static_cast<u16>(idx));
    if (radio == TX_MODULE_LAST) return 0;
    if (Transmitter.module_poweramp & (1u << radio)) return 1;
    return radio > MULTIMOD;
}
const char** PROTOCOL_GetOptions(void) { return placeholder_log.proto_options; }
const u8 AETRG0[5] = {1, 2, 3, 4, 17};
const u8 EATRG0[5] = {2, 1, 3, 4, 17};
const u8 TAERG0[5] = {3, 1, 2, 4, 17};
const u8* CurrentProtocolChannelMap;
void PROTOCOL_InitModules(void) { ++placeholder_log.protocol_init_modules; }
void PROTOCOL_CheckDialogs(void) {}

// Display and GUI
void LCD_Init(void) {}
void LCD_Clear(unsigned) {}
unsigned LCD_SetFont(unsigned) { return 1; }
void LCD_SetFontColor(u16) {}
void LCD_Contrast(unsigned) {}
void LCD_DrawUSBLogo(int, int) {}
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
void MSC_Enable(void) {}
void fault_handler_c(u32*, int) {
    for (;;) cm_wait_for_interrupt();
}
