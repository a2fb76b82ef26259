// Entry point: start-up in its fixed order, then the cooperative main loop
// that sleeps until the tick asks for the 5 ms or the 100 ms work.
#include "main.h"

#include "autodimmer.h"
#include "battery.h"
#include "buttons.h"
#include "cm3/cortex.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "gui/gui.h"
#include "inputs.h"
#include "misc/misc.h"
#include "mixer.h"
#include "music.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "screen/text/lcd.h"
#include "target/drivers/backlight/backlight.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/tx/tazu/common/ppmin.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// Brings up the hardware, loads the saved settings and then alternates between sleep and passes of
// EventLoop. Timer callbacks and the loop share priority_ready: the loop clears a bit before doing
// its work, so a tick that arrives meanwhile brings another pass. Each pass looks at the power
// switch, buttons and inputs; the slower screen, telemetry and video work waits for its own bit.
// Turning the power off leaves the loop for good through power_off.
constexpr u32 kShutdownTuneMs = 700;
constexpr u32 kVideoProbeMs = 3000;
constexpr u32 kEnterMask = 1u << (BUT_ENTER - 1);

// The tick sets these bits from its interrupt; clear them with it masked.
void clear_ready(u8 bit) {
    // Clearing is a read, a change and a write. A tick in between could set the other bit and have
    // it overwritten.
    cm3::IrqMask guard;
    priority_ready = priority_ready & ~bit;
}

[[noreturn]] void power_off(void) {
    // A critical battery skips the saves and goes straight on to the tune and shutdown.
    if (!(BATTERY_Check() & BATTERY_CRITICAL)) {
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        const u32 start = CLOCK_getms();
        // The unsigned difference stays right when the millisecond counter wraps. The main loop no
        // longer runs, so the watchdog is fed here.
        while (CLOCK_getms() - start < kShutdownTuneMs) {
            CLOCK_ResetWatchdog();
            PWR_Sleep();
        }
    }
    PWR_Shutdown();
}
}  // namespace

void Init(void) {
    PWR_Init();
    LED_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPIFlash_BlockWriteEnable(1);
    PPMin_TIM_Init();
    // No model has been read yet. main calls PROTOCOL_InitModules after loading one.
    Model.protocol = PROTOCOL_NONE;
    PROTOCOL_Init(1);
}

void EventLoop(void) {
    CLOCK_ResetWatchdog();
    // Cleared whichever bit caused the pass, because the button and input work below runs in both
    // cases.
    clear_ready(1u << MEDIUM_PRIORITY);
    if (PWR_CheckPowerSwitch()) power_off();
    BUTTON_Handler();
    INPUT_CheckChanges();
    if (priority_ready & (1u << LOW_PRIORITY)) {
        clear_ready(1u << LOW_PRIORITY);
        PAGE_Event();
        PROTOCOL_CheckDialogs();
        TIMER_Update();
        TELEMETRY_Alarm();
        BATTERY_Check();
        AUTODIMMER_Update();
        DATALOG_Update();
        VIDEO_Update();
        GUI_RefreshScreen();
    }
}

void VIDEO_Update(void) {
    static u8 video_enable;
    static u32 check_standard_ms;
    const u8 enabled = MIXER_SourceAsBoolean(Model.videosrc) ? 1 : 0;
    // The receiver is set up only when the source changes state, not on every pass; the zeroed
    // static means it starts as off.
    if (enabled != video_enable) {
        VIDEO_Enable(enabled);
        video_enable = enabled;
        if (!enabled) {
            check_standard_ms = 0;
            return;
        }
        VIDEO_SetChannel(Model.videoch);
        VIDEO_Contrast(Model.video_contrast);
        VIDEO_Brightness(Model.video_brightness);
        check_standard_ms = CLOCK_getms() + kVideoProbeMs;
    }
    if (!video_enable) return;
    const u32 now = CLOCK_getms();
    // A check time of 0 means no probe is pending. Switched on at 10000 ms, the first probe comes
    // after 13000; if it finds no standard in 1..7 at 13100, the next is due after 16100.
    if (check_standard_ms && now > check_standard_ms) {
        const u8 standard = VIDEO_GetStandard();
        if (standard >= 1 && standard <= 7) {
            VIDEO_SetStandard(standard);
            check_standard_ms = 0;
        } else {
            check_standard_ms = now + kVideoProbeMs;
        }
    }
    AUTODIMMER_Check();
}

int main(void) {
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);
    // Holding Enter skips FS_Init altogether. Either way into this branch ends in USB_Connect,
    // which does not return.
    if ((ScanButtons() & kEnterMask) || !FS_Init()) {
        LCD_DrawUSBLogo(24, 12);
        USB_Connect();
    }
    // Has to come before the steps below that take language, backlight and contrast from
    // Transmitter.
    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.backlight);
    LCD_Contrast(Transmitter.contrast);
    // The fonts come from Display, so CONFIG_ReadDisplay must have run.
    LCD_SetFont(Display.font[0].font);
    LCD_SetFontColor(Display.font[0].font_color);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    // From here on the watchdog has to be fed; EventLoop does that first.
    CLOCK_StartWatchdog();
    DATALOG_Init();
    // Cleared before the callbacks are set, so the wait below ends on a fresh tick. That bit stays
    // set and makes the first EventLoop pass do the slow work at once.
    priority_ready = 0;
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    while (!(priority_ready & (1u << LOW_PRIORITY))) PWR_Sleep();
    PROTOCOL_InitModules();
    GUI_DrawScreen();
    MUSIC_Play(MUSIC_STARTUP);
    for (;;) {
        if (priority_ready) EventLoop();
        PWR_Sleep();
    }
}
