// Stand-ins for the subsystems that are not built yet (see placeholders.h).
#include "placeholders.h"

#include <string.h>

#include "cm3/cortex.h"
#include "cm3/gpio.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "music.h"
#include "pages/text/dialog_text.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/fault.h"
#include "target/drivers/usb/usb.h"
#include "target/tx/tazu/common/ppmin.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"
#include "timer.h"

// Gives the rest of the program functions to link against: many do nothing, while others count
// their calls or keep their last arguments in placeholder_log. The record also works the other
// way, as PROTOCOL_SetSwitch and PAGE_DialogVisible return values that are set in it from outside.
// A few do real work: GUI_TextSelectHelper steps values for the pages, and MCU_InitModules and
// MSC_Enable drive pins.
PlaceholderLog placeholder_log;

// Sound
void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
// The record has 32 counters, so music must be below 32.
void MUSIC_Play(Music music) { ++placeholder_log.music_played[music]; }
void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    placeholder_log.sound_frequency = frequency;
    placeholder_log.sound_volume = volume;
}
// The callback is never called, so nothing that depends on it happens.
void SOUND_StartWithoutVibrating(unsigned, u16 (*)(void)) { ++placeholder_log.beeps; }

// Protocols and serial port
void SPI_ProtoInit(void) {}
void STDMIXER_Preset(void) {}
void STDMIXER_SetChannelOrderByProtocol(void) {}
void MCU_InitModules(void) {
    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_50_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO12);
    gpio_set(GPIOB, GPIO12);
    // Port and pin are stored in Transmitter, so other code can find the CYRF6936 line that was
    // just set high.
    Transmitter.module_enable[CYRF6936] = {GPIOB, GPIO12};
    Transmitter.module_poweramp = 1;
}
int PROTOCOL_SetSwitch(int module) {
    placeholder_log.last_switch = module;
    return placeholder_log.set_switch_result;
}

// GUI
void GUI_HandleButtons(u8) {}
void GUI_HandleInput(int source, int) {
    placeholder_log.gui_input_source = source;
    ++placeholder_log.gui_inputs;
}
s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep,
                         u8* changed) {
    // A dir of 1 or -1 takes the short step, larger ones the long step. For 0 the choice does not
    // matter, as neither test below passes.
    const s32 step = static_cast<s32>(dir == 1 || dir == -1 ? shortstep : longstep);
    s32 next = value;
    // Stops at the limit: 58 with a step of 5 and a max of 60 gives 60, and a further step leaves
    // 60 with changed at 0. A value already above max is not pulled back by stepping up.
    if (dir > 0 && value < max) next = value + step > max ? max : value + step;
    if (dir < 0 && value > min) next = value - step < min ? min : value - step;
    // The caller may pass null when it does not need the flag.
    if (changed) *changed = next != value;
    return next;
}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}

// Pages
void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) { ++placeholder_log.page_tests; }
void PAGE_ShowLowBattDialog(void) {
    ++placeholder_log.low_batt_dialogs;
    PAGE_TraceDialog(LOW_BATT_TEXT);
}
void PAGE_ShowWarning(const char*, const char* str) {
    PAGE_TraceDialog(str);
    ++placeholder_log.warnings;
    // Copied rather than pointed to, since the caller may reuse its buffer; a longer text is cut
    // to fit.
    strlcpy(placeholder_log.last_warning, str, sizeof placeholder_log.last_warning);
}
void PAGE_ShowSafetyDialog(void) {
    ++placeholder_log.safety_dialogs;
    PAGE_TraceDialog(PAGE_SafetyText(PROTOCOL_CheckSafe()));
}
void PAGE_ShowBindingDialog(u8 update) {
    PAGE_TraceDialog(PAGE_BindingText());
    ++placeholder_log.binding_dialogs;
    // An update counts in both counters, so first openings are the difference of the two.
    if (update) ++placeholder_log.binding_updates;
}
void PAGE_CloseBindingDialog(void) { ++placeholder_log.binding_closes; }
void PAGE_ShowModuleDialog(const char** missing) {
    PAGE_TraceDialog(PAGE_ModuleText(missing));
    ++placeholder_log.module_dialogs;
    // Reads five entries whatever they hold, so the caller's array needs at least five. Only the
    // pointers are kept, and the names must outlive the record's use.
    for (int i = 0; i < 5; ++i) placeholder_log.module_list[i] = missing[i];
}
int PAGE_DialogVisible(void) { return placeholder_log.dialog_visible; }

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
    // Never returns; the loop goes back to sleep after each wake-up.
    for (;;) cm_wait_for_interrupt();
}
