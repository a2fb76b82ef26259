// Battery: the warning re-arms only 200 mV above its threshold, and so does
// leaving the critical state, so a sagging supply does not toggle them.
#include "battery.h"

#include "config/model.h"
#include "config/tx.h"
#include "music.h"
#include "pages/text/pages.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/storage/spi_flash.h"

namespace {
constexpr u16 kHysteresisMv = 200;
u8 warned;
u32 next_battery_warning;

// The interval is in seconds and the clock in milliseconds: 30 becomes 30000.
void schedule_warning(u32 now) { next_battery_warning = now + Transmitter.batt_warning_interval * 1000u; }

void check_warning(u16 mv, u32 now) {
    if (mv < Transmitter.batt_alarm && !(warned & BATTERY_WARNING)) {
        warned |= BATTERY_WARNING;
        MUSIC_Play(MUSIC_BATT_ALARM);
        schedule_warning(now);
    } else if (mv > Transmitter.batt_alarm + kHysteresisMv) {
        // With an alarm at 3700 mV the warning clears above 3900; in between it stays set and may
        // repeat.
        warned &= ~BATTERY_WARNING;
    } else if ((warned & BATTERY_WARNING) && Transmitter.batt_warning_interval &&
               static_cast<s32>(now - next_battery_warning) >= 0) {
        // The signed difference keeps the deadline right when the clock wraps. An interval of 0
        // means no repeats.
        MUSIC_Play(MUSIC_BATT_ALARM);
        schedule_warning(now);
    }
}

void check_critical(u16 mv) {
    if (mv < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        // Must follow both saves, which need the flash still writable.
        SPIFlash_BlockWriteEnable(0);
        // The flag makes the saves and the dialog happen once per drop.
        warned |= BATTERY_CRITICAL;
        PAGE_ShowLowBattDialog();
    } else if ((warned & BATTERY_CRITICAL) && mv > Transmitter.batt_critical + kHysteresisMv) {
        warned &= ~BATTERY_CRITICAL;
        // Writing is allowed again only after the voltage has recovered past the margin.
        SPIFlash_BlockWriteEnable(1);
    }
}
}  // namespace

void BATTERY_Init(void) {
    warned = 0;
    next_battery_warning = 0;
}

u8 BATTERY_Check(void) {
    const u16 mv = PWR_ReadVoltage();
    const u32 now = CLOCK_getms();
    check_warning(mv, now);
    check_critical(mv);
    return warned;
}
