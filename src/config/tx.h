// The transmitter settings record (stored in tx.ini) and the hardware
// configuration it carries (read from hardware.ini).
#pragma once
#include "common.h"

enum Mode : u8 { MODE_1 = 1, MODE_2 = 2, MODE_3 = 3, MODE_4 = 4 };

// A mask with bit n for source n (sources 0..31 only).
typedef u32 srcsize_t;

struct StickCalibration {
    u16 max;
    u16 min;
    u16 zero;
};

struct mcu_pin {
    u32 port;
    u16 pin;
};

struct TouchCalibration {
    s32 xscale;
    s32 yscale;
    s32 xoffset;
    s32 yoffset;
};

struct AutoDimmer {
    u32 timer;
    u8 backlight_dim_value;
};

struct CountDownTimerSettings {
    u32 prealert_time;
    u16 prealert_interval;
    u16 timeup_interval;
};

// One bit per source index 0..31.
typedef u32 srcsize_t;

constexpr int INP_HAS_CALIBRATION = 5;
constexpr int MAX_MODULES = 6;
// Bits of Transmitter.extra_hardware.
constexpr u8 FORCE_MODULES = 2;
// Bits of Transmitter.telem: altitudes in feet and speeds in mph; temperatures in F.
constexpr u8 TELEMUNIT_FEET = 64;
constexpr u8 TELEMUNIT_FAREN = 128;

struct Transmitter_t {
    u8 current_model;
    u8 language;
    u8 backlight;
    u8 contrast;
    u8 telem;  // TELEMUNIT_* bits
    u8 music_shutdown;
    u8 extra_hardware;
    Mode mode;
    u16 batt_alarm;
    u16 batt_critical;
    u16 batt_warning_interval;
    u16 telem_alert_interval;
    u8 power_alarm;
    u8 splash_delay;
    u8 volume;
    u8 module_poweramp;
    u8 vibration_state;
    srcsize_t ignore_src;  // bit n: source n is absent
    u32 ignore_buttons;
    mcu_pin module_enable[MAX_MODULES];
    u8 module_config[MAX_MODULES];
    u32 txid;
    StickCalibration calibration[INP_HAS_CALIBRATION];
    TouchCalibration touch;
    AutoDimmer auto_dimmer;
    CountDownTimerSettings countdown_timer_settings;
};

extern Transmitter_t Transmitter;

enum : u8 { TELEM_FEET = 0x40, TELEM_FAHRENHEIT = 0x80 };

// Defaults, hardware.ini, then tx.ini; takes the CRC snapshot.
void CONFIG_LoadTx(void);
// Writes tx.ini, which must exist: 1 when written, 0 when it is missing, the
// settings do not fit its room (the file is left as it was) or a write failed.
u8 CONFIG_WriteTx(void);
// Writes tx.ini when the record's CRC-32 changed since the last load or save;
// 1 when there was nothing to save, else CONFIG_WriteTx's answer.
u8 CONFIG_SaveTxIfNeeded(void);
