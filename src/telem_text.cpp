// Telemetry values as text, and their limits for the alarm editor: the
// number text all types share, the per-type scalings and the GPS texts.
#include "config/tx.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "telem_names.h"
#include "telemetry.h"

namespace {
// Types without a case here, CRSF among them, give null; callers turn that into an empty text or
// limits of 0.
const TelemFormat* format_of(int idx) {
    switch (TELEMETRY_Type()) {
    case TELEM_TAZU: return TAZU_Format(idx);
    case TELEM_FRSKY: return FRSKY_Format(idx);
    case TELEM_DSM: return DSM_Format(idx);
    default: return nullptr;
    }
}

// Negating as unsigned keeps the lowest s32 in range: -2147483648 gives 2147483648.
u32 magnitude(s32 v) { return v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v); }

// v * mul / div rounded toward zero, the product in 64 bits.
s32 scale_by(s32 v, u32 mul, u32 div) {
    // Dividing the magnitude is what rounds toward zero; the sign is put back afterwards: -250 *
    // 328 / 100 gives -820.
    const u64 m = u64_divmod(u64{magnitude(v)} * mul, div, nullptr);
    return static_cast<s32>(v < 0 ? 0 - m : m);
}

// Applies the format's scaling; the unit may change with the preferences.
s32 scaled(const TelemFormat& f, s32 v, char& unit) {
    switch (f.scale) {
    // A stored 45 becomes 25, which in Fahrenheit is (25 * 9 + 160) / 5 = 77. A stored 0 skips
    // both steps and stays 0 with the unit unchanged.
    case SCALE_TAZU_TEMP: v = v ? v - 20 : 0; [[fallthrough]];
    case SCALE_TEMP:
        if ((Transmitter.telem & TELEMUNIT_FAREN) && v) {
            v = (v * 9 + 160) / 5;
            unit = 'F';
        }
        return v;
    case SCALE_AMPS: return scale_by(v, 196791, 100000);
    case SCALE_ALT:
        if (!(Transmitter.telem & TELEMUNIT_FEET)) return v;
        unit = '\'';
        return scale_by(v, 328, 100);
    default: return v;
    }
}

const char* gps_angle(char* str, s32 v, char positive, char negative) {
    // The value counts thousandths of an arc second: 3661001 prints as 1 degree, 01 minute, 01.001
    // seconds, its sign as the letter.
    const u32 m = magnitude(v);
    const u32 s = m / 1000;
    tfp_sprintf(str, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", v < 0 ? negative : positive, s / 3600, s / 60 % 60,
                s % 60, m % 1000);
    return str;
}

// Thousandths as "N.nnn" and a unit; the scaled value may pass 32 bits.
const char* thousandths(char* str, const char* sign, u64 v, const char* unit) {
    u32 rest;
    const u32 whole = static_cast<u32>(u64_divmod(v, 1000, &rest));
    tfp_sprintf(str, "%s%u.%03u%s", sign, whole, rest, unit);
    return str;
}

const char* gps_str(char* str, int idx, s32 v) {
    const bool feet = Transmitter.telem & TELEMUNIT_FEET;
    const u32 u = static_cast<u32>(v);
    switch (idx) {
    case TELEM_GPS_LAT: return gps_angle(str, v, 'N', 'S');
    case TELEM_GPS_LONG: return gps_angle(str, v, 'E', 'W');
    case TELEM_GPS_ALT: {
        // Altitude is in thousandths of a metre, so 1000 in feet is 3280, printed as 3.280ft.
        const u64 m = feet ? u64_divmod(u64{magnitude(v)} * 328, 100, nullptr) : magnitude(v);
        return thousandths(str, v < 0 ? "-" : " ", m, feet ? "ft" : "m");
    }
    case TELEM_GPS_SPEED:
        // Speed is in thousandths of a metre per second: 10000 gives 36000, printed as 36.000km/h,
        // or 22370 as 22.370mph.
        return thousandths(str, "", u64_divmod(u64{u} * (feet ? 2237 : 3600), 1000, nullptr), feet ? "mph" : "km/h");
    case TELEM_GPS_TIME:
        // The time is packed in one word: seconds from bit 0, minutes from 6, hours from 12, day
        // from 17, month from 22, years since 2000 from 26.
        tfp_sprintf(str, "%2u:%02u:%02u %4u-%02u-%02u", (u >> 12) & 0x1f, (u >> 6) & 0x3f, u & 0x3f,
                    (u >> 26) + 2000, (u >> 22) & 0x0f, (u >> 17) & 0x1f);
        return str;
    case TELEM_GPS_SATCOUNT: tfp_sprintf(str, "%d", v); return str;
    default: return TELEMETRY_NumberStr(str, v, 1, 0);
    }
}
}  // namespace

const char* TELEMETRY_NumberStr(char* str, s32 value, u8 decimals, char unit) {
    // The magnitude's digits, zero-padded to at least decimals + 1.
    char digits[12];
    int n = 0;
    // Digits come out lowest first and are reversed below. The n <= decimals test pads: 5 with two
    // decimals becomes 005, so a whole digit is there to print.
    for (u32 m = magnitude(value); m || n <= decimals; m /= 10) digits[n++] = static_cast<char>('0' + m % 10);
    for (int i = 0; i < n / 2; ++i) {
        const char c = digits[i];
        digits[i] = digits[n - 1 - i];
        digits[n - 1 - i] = c;
    }
    char* p = str;
    if (value < 0) *p++ = '-';
    const int whole = n - decimals;
    for (int i = 0; i < whole; ++i) *p++ = digits[i];
    // Zero and numbers with over two whole digits drop the fraction: with two decimals 12345 gives
    // 123, 1326 gives 13.2 and 123 gives 1.23.
    if (decimals && value && n <= decimals + 2) {
        *p++ = '.';
        // With four digits the unit takes the place of the last one.
        const int shown = n == 4 ? decimals - 1 : decimals;
        for (int i = 0; i < shown; ++i) *p++ = digits[whole + i];
    }
    if (unit) *p++ = unit;
    *p = 0;
    return str;
}

const char* TELEMETRY_GetValueStrByValue(char* str, int idx, s32 value) {
    // GPS ids are handled first, as their texts don't depend on the telemetry type.
    if (idx >= TELEM_GPS_LAT && idx <= TELEM_GPS_HEADING) return gps_str(str, idx, value);
    const TelemFormat* f = format_of(idx);
    if (!f) {
        str[0] = 0;
        return str;
    }
    char unit = f->unit;
    const s32 v = scaled(*f, value, unit);
    return TELEMETRY_NumberStr(str, v, f->decimals, unit);
}

const char* TELEMETRY_GetValueStr(char* str, int idx) {
    return TELEMETRY_GetValueStrByValue(str, idx, TELEMETRY_GetValue(idx));
}

s32 TELEMETRY_GetMaxValue(int idx) {
    const TelemFormat* f = format_of(idx);
    return f ? f->max : 0;
}

s32 TELEMETRY_GetMinValue(int idx) {
    const TelemFormat* f = format_of(idx);
    return f ? f->min : 0;
}
