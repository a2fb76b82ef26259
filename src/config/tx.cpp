// The transmitter settings record, its defaults and tx.ini.
#include "config/tx.h"

#include <string.h>

#include "config/hardware.h"
#include "config/ini.h"
#include "config/ini_writer.h"
#include "config/language.h"
#include "misc/misc.h"
#include "target/drivers/input/addon_switch.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace {

// Static storage: the padding is zero, so copies of it keep the CRC stable.
constexpr Transmitter_t kDefaults = {
    .current_model = 1, .backlight = 5, .contrast = 5, .mode = MODE_2, .batt_alarm = 6600,
    .batt_critical = 6200, .batt_warning_interval = 30, .telem_alert_interval = 15,
    .splash_delay = 35, .volume = 10, .auto_dimmer = {20000, 0},
    .countdown_timer_settings = {30000, 10000, 10000},
};

}  // namespace

// Holds usable defaults even before CONFIG_LoadTx runs. The key table points into this object, so
// settings have to be loaded into it in place.
Transmitter_t Transmitter = kDefaults;

namespace {

constexpr char kTxIni[] = "tx.ini";
// Checksum of the record as last loaded or handed over for saving; CONFIG_SaveTxIfNeeded compares
// against it.
u32 crc32;

// Ties a key of the file to a field of Transmitter, so that reading and writing share one table.
// An empty section name means the key stands before the first header.
struct Key {
    const char* section;
    const char* name;
    void* field;
    // The void pointer has lost the field's type, so this must equal its real size: 1, 2 or 4. Too
    // large a number would make set_field overwrite the neighbouring fields.
    u8 bytes;
};

// In the order the file is written.
const Key kKeys[] = {
    {"", "current_model", &Transmitter.current_model, 1},
    {"", "language", &Transmitter.language, 1},
    {"", "music_shutdown", &Transmitter.music_shutdown, 1},
    {"", "mode", &Transmitter.mode, 1},
    {"", "brightness", &Transmitter.backlight, 1},
    {"", "contrast", &Transmitter.contrast, 1},
    {"", "volume", &Transmitter.volume, 1},
    {"", "vibration", &Transmitter.vibration_state, 1},
    {"", "power_alarm", &Transmitter.power_alarm, 1},
    {"", "batt_alarm", &Transmitter.batt_alarm, 2},
    {"", "batt_critical", &Transmitter.batt_critical, 2},
    {"", "batt_warning_interval", &Transmitter.batt_warning_interval, 2},
    {"", "splash_delay", &Transmitter.splash_delay, 1},
    {"autodimmer", "timer", &Transmitter.auto_dimmer.timer, 4},
    {"autodimmer", "dimvalue", &Transmitter.auto_dimmer.backlight_dim_value, 1},
    {"countdowntimersettings", "prealerttime", &Transmitter.countdown_timer_settings.prealert_time, 4},
    {"countdowntimersettings", "prealertinterval", &Transmitter.countdown_timer_settings.prealert_interval, 2},
    {"countdowntimersettings", "timeupinterval", &Transmitter.countdown_timer_settings.timeup_interval, 2},
};
constexpr char kCalibrate[] = "calibrate";
// Leaves out the terminator, giving 9, the offset at which the number in calibrate3 starts.
constexpr int kCalibrateLen = sizeof kCalibrate - 1;
constexpr char kTelemetry[] = "telemetry";

// Each width goes through ini_clamp for its own type before the store. A size other than 1 or 2 is
// handled as 4 bytes.
void set_field(void* field, u8 bytes, s64 v) {
    if (bytes == 1) *static_cast<u8*>(field) = ini_clamp<u8>(v);
    else if (bytes == 2) *static_cast<u16*>(field) = ini_clamp<u16>(v);
    else *static_cast<u32*>(field) = ini_clamp<u32>(v);
}

u32 get_field(const void* field, u8 bytes) {
    if (bytes == 1) return *static_cast<const u8*>(field);
    if (bytes == 2) return *static_cast<const u16*>(field);
    return *static_cast<const u32*>(field);
}

// Returns 1 for a key that was dealt with and 0 for an unknown one. Section numbers start at 1, so
// calibrate3 fills entry 2.
int calibration_key(const char* section, const char* name, const char* value) {
    const s64 n = ini_atoi(section + kCalibrateLen);
    if (n <= 0) return 0;
    // A number above the five calibrated inputs is accepted and ignored, so calibrate7 stores
    // nothing and is not reported as unknown.
    if (n > INP_HAS_CALIBRATION) return 1;
    StickCalibration& c = Transmitter.calibration[n - 1];
    const u16 v = ini_clamp<u16>(ini_atoi(value));
    if (ini_eq(name, "max")) c.max = v;
    else if (ini_eq(name, "min")) c.min = v;
    else if (ini_eq(name, "zero")) c.zero = v;
    else return 0;
    return 1;
}

int telemetry_key(const char* name, const char* value) {
    // Units can only be switched on by the file.
    if (ini_eq(name, "temp")) {
        // Another value leaves the bit alone, which means Celsius because the defaults start with
        // telem at 0. The spelling has to stay the same as the one write_keys puts out.
        if (ini_eq(value, "farenheit")) Transmitter.telem |= TELEM_FAHRENHEIT;
    } else if (ini_eq(name, "length")) {
        if (ini_eq(value, "feet")) Transmitter.telem |= TELEM_FEET;
    } else if (ini_eq(name, "alertinterval")) {
        Transmitter.telem_alert_interval = ini_clamp<u16>(ini_atoi(value));
    } else {
        return 0;
    }
    return 1;
}

// Tries the table first, then the numbered calibration sections, then telemetry. Returning 0 tells
// the parser's caller that no key matched.
int tx_ini_handler(void*, const char* section, const char* name, const char* value) {
    for (const Key& k : kKeys) {
        if (ini_eq(section, k.section) && ini_eq(name, k.name)) {
            set_field(k.field, k.bytes, ini_atoi(value));
            return 1;
        }
    }
    // Something must follow the prefix, so a bare calibrate section is not taken for a calibration
    // entry.
    if (ini_prefix(section, kCalibrate) && section[kCalibrateLen]) return calibration_key(section, name, value);
    if (ini_eq(section, kTelemetry)) return telemetry_key(name, value);
    return 0;
}

// Copies the padding bytes as well, which a plain assignment need not do; the checksum runs over
// the whole record, padding included.
void set_defaults(void) { memcpy(&Transmitter, &kDefaults, sizeof Transmitter); }

// Prints unsigned, since the four-byte fields can exceed the range of an int. For autodimmer the
// defaults give timer=20000 and dimvalue=0.
void write_section(IniWriter& w, const char* section) {
    w.line("[%s]\n", section);
    for (const Key& k : kKeys)
        if (ini_eq(k.section, section)) w.line("%s=%u\n", k.name, static_cast<unsigned>(get_field(k.field, k.bytes)));
}

void write_keys(IniWriter& w) {
    // Keys without a section have to come before the first header, or they would be read as part
    // of that section. They are at most two bytes wide, so the cast to int loses nothing.
    for (const Key& k : kKeys)
        if (!k.section[0]) w.line("%s=%d\n", k.name, static_cast<int>(get_field(k.field, k.bytes)));
    for (int i = 0; i < INP_HAS_CALIBRATION; ++i) {
        const StickCalibration& c = Transmitter.calibration[i];
        w.line("[%s%d]\n", kCalibrate, i + 1);
        w.line("  %s=%d\n", "max", c.max);
        w.line("  %s=%d\n", "min", c.min);
        w.line("  %s=%d\n", "zero", c.zero);
    }
    write_section(w, "autodimmer");
    write_section(w, "countdowntimersettings");
    w.line("[%s]\n", kTelemetry);
    // Both units are spelled out even when they are the default, although only farenheit and feet
    // change anything on reading.
    w.line("%s=%s\n", "temp", Transmitter.telem & TELEM_FAHRENHEIT ? "farenheit" : "celcius");
    w.line("%s=%s\n", "length", Transmitter.telem & TELEM_FEET ? "feet" : "meters");
    w.line("%s=%u\n", "alertinterval", Transmitter.telem_alert_interval);
}

}  // namespace

// The defaults overwrite the whole record, so they must come before anything that fills it. A key
// in tx.ini wins over what was set earlier, and the checksum is taken last so that loaded values
// do not count as changes.
void CONFIG_LoadTx(void) {
    set_defaults();
    CHAN_SetSwitchCfg("");
    MCU_InitModules();
    CONFIG_LoadHardware();
    CONFIG_IniParse(kTxIni, tx_ini_handler, nullptr);
    crc32 = Crc(&Transmitter, sizeof Transmitter);
}

// The language is switched off just for the writing and on again whether or not the save worked,
// so no return may be put between the two calls.
u8 CONFIG_WriteTx(void) {
    CONFIG_EnableLanguage(0);
    const u8 saved = ini_save(kTxIni, write_keys);
    CONFIG_EnableLanguage(1);
    return saved;
}

u8 CONFIG_SaveTxIfNeeded(void) {
    const u32 crc = Crc(&Transmitter, sizeof Transmitter);
    // The content counts, not the act of setting it: a volume moved from 10 to 11 and back gives
    // the same checksum and writes nothing.
    if (crc == crc32) return 1;
    crc32 = crc;
    return CONFIG_WriteTx();
}
