// The transmitter configuration list: one table of rows, one row builder and
// one value callback that steps and formats whichever field a row names.
#include <stddef.h>
#include <string.h>

#include "config/tx.h"
#include "misc/printf.h"
#include "music.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "screen/text/lcd.h"
#include "target/drivers/backlight/backlight.h"
#include "timer.h"

namespace {
// Lists the transmitter settings and lets the user change them in place, driven by the table
// kRows, which is indexed by Item and so must keep the same order. PAGE_TxConfigureInit starts the
// list; row_cb builds a row and hands its number to value_cb as the data pointer. value_cb reads
// the field through its offset in Transmitter, steps it, stores it, runs the side effect and
// formats the text. Changes go directly into Transmitter, with no save step on this page.
enum Item : u8 {
    ITEM_MODE, ITEM_STICKS, ITEM_BUZZ, ITEM_HAPTIC, ITEM_PWR_ALARM, ITEM_BATT, ITEM_ALARM_INTV,
    ITEM_PWRDN_ALARM, ITEM_BACKLIGHT, ITEM_CONTRAST, ITEM_DIMTIME, ITEM_DIMVAL, ITEM_PREALERT,
    ITEM_PREALERT_IVAL, ITEM_TIMEUP, ITEM_TELEMTEMP, ITEM_TELEMLEN, ITEM_TELEM_IVAL, ITEM_LAST,
};
// Labels cover columns 0 to 12 and values 14 to 21, which leaves column 13 blank between them.
constexpr u16 TITLE_X_OFFSET = 2, TITLE_WIDTH = 22, LABEL_X_OFFSET = 0, LABEL_WIDTH = 13;
constexpr u16 TEXTSEL_X = 14, TEXTSEL_X_WIDTH = 8;

// How a row shows its value; F_CHOICE + n picks kChoices[n]. OFF_AT_ZERO
// adds "Off" for 0; IN_MS: the field holds milliseconds of the shown value.
enum Format : u8 {
    F_NUMBER, F_MODE, F_MINUTES, F_VOLTS, F_TIME, F_CHOICE, F_TEMPERATURE, F_LENGTH,
    // The low six bits hold the format and the top two are flags: F_TIME | OFF_AT_ZERO | IN_MS is
    // 4 + 0x80 + 0x40 = 0xc4, and FORMAT_MASK brings back the 4. New formats must stay below 0x40.
    FORMAT_MASK = 0x3f, IN_MS = 0x40, OFF_AT_ZERO = 0x80,
};
// Each literal holds the texts for 0 and 1 with a null between them. The second text must not
// start with a digit from 0 to 7, which would become part of the octal escape. The order follows
// F_CHOICE, F_TEMPERATURE, F_LENGTH.
const char* const kChoices[] = {"Off\0On", "Celsius\0Fahren", "Meter\0Foot"};
// What a change does besides storing.
enum Effect : u8 { E_NONE, E_VOLUME, E_BACKLIGHT, E_CONTRAST, E_DIMMER };
// The titles over the rows that start a section, by number from 1.
const char* const kSections[] = {"Generic settings", "Buzz settings", "LCD settings", "Timer settings",
                                 "Telemetry settings"};

struct Row {
    const char* label;
    u16 offset;           // the field in Transmitter
    // Limits and steps are in the unit shown, not the one stored: the prealert time runs from 0 to
    // 1800 seconds while its field holds up to 1800000.
    u16 min, max;
    // Used in place of step when dir is neither 1 nor -1.
    u16 longstep;
    u8 size;              // 1, 2 or 4 bytes
    // When nonzero, shown_value and set_value treat the row as 0 or 1 and leave the other bits of
    // the field alone.
    u8 bit;               // a one-bit field: its mask in the byte
    u8 step;
    u8 format;
    u8 effect;
    u8 section;           // the title over the row (1 for the first), or 0
};

#define FIELD(f) static_cast<u16>(offsetof(Transmitter_t, f))
#define SIZE(f) static_cast<u8>(sizeof Transmitter.f)
// Too many rows fail to compile, but a swapped or forgotten one does not. The Sticks row has no
// field: row_cb gives it a button, so value_cb never runs for its zero size.
const Row kRows[ITEM_LAST] = {
    {"Stick mode", FIELD(mode), 1, 4, 1, SIZE(mode), 0, 1, F_MODE, E_NONE, 1},
    {"Sticks", 0, 0, 0, 0, 0, 0, 0, 0, E_NONE, 0},
    {"Buzz volume", FIELD(volume), 0, 10, 1, SIZE(volume), 0, 1, F_NUMBER | OFF_AT_ZERO, E_VOLUME, 2},
    {"Vibration", FIELD(vibration_state), 0, 1, 1, SIZE(vibration_state), 0, 1, F_CHOICE, E_NONE, 0},
    {"PwrOn alarm", FIELD(power_alarm), 0, 60, 5, SIZE(power_alarm), 0, 1, F_MINUTES | OFF_AT_ZERO, E_NONE, 0},
    {"Batt alarm", FIELD(batt_alarm), 6000, 8700, 500, SIZE(batt_alarm), 0, 10, F_VOLTS, E_NONE, 0},
    {"Alarm intvl", FIELD(batt_warning_interval), 0, 60, 30, SIZE(batt_warning_interval), 0, 5,
     F_TIME | OFF_AT_ZERO, E_NONE, 0},
    {"PwrDn alert", FIELD(music_shutdown), 0, 1, 1, SIZE(music_shutdown), 0, 1, F_CHOICE, E_NONE, 0},
    {"Backlight", FIELD(backlight), 0, 10, 1, SIZE(backlight), 0, 1, F_NUMBER | OFF_AT_ZERO, E_BACKLIGHT, 3},
    {"Contrast", FIELD(contrast), 0, 10, 1, SIZE(contrast), 0, 1, F_NUMBER | OFF_AT_ZERO, E_CONTRAST, 0},
    {"Dimmer time", FIELD(auto_dimmer.timer), 0, 120, 10, SIZE(auto_dimmer.timer), 0, 5,
     F_TIME | OFF_AT_ZERO | IN_MS, E_DIMMER, 0},
    {"Dimmer target", FIELD(auto_dimmer.backlight_dim_value), 0, 10, 1, SIZE(auto_dimmer.backlight_dim_value), 0, 1,
     F_NUMBER | OFF_AT_ZERO, E_NONE, 0},
    {"Prealert time", FIELD(countdown_timer_settings.prealert_time), 0, 1800, 30,
     SIZE(countdown_timer_settings.prealert_time), 0, 5, F_TIME | OFF_AT_ZERO | IN_MS, E_NONE, 4},
    {"Prealert intvl", FIELD(countdown_timer_settings.prealert_interval), 0, 60, 5,
     SIZE(countdown_timer_settings.prealert_interval), 0, 1, F_NUMBER | OFF_AT_ZERO | IN_MS, E_NONE, 0},
    {"Timeup intvl", FIELD(countdown_timer_settings.timeup_interval), 0, 60, 5,
     SIZE(countdown_timer_settings.timeup_interval), 0, 1, F_NUMBER | OFF_AT_ZERO | IN_MS, E_NONE, 0},
    {"Temperature", FIELD(telem), 0, 1, 1, SIZE(telem), TELEM_FAHRENHEIT, 1, F_TEMPERATURE, E_NONE, 5},
    {"Length", FIELD(telem), 0, 1, 1, SIZE(telem), TELEM_FEET, 1, F_LENGTH, E_NONE, 0},
    // The low byte of the little-endian field on both the part and the host.
    {"Alert intvl", FIELD(telem_alert_interval), 1, 255, 5, 1, 0, 1, F_NUMBER, E_NONE, 0},
};
#undef SIZE
#undef FIELD

u16 current_selected;

u8* field(const Row& r) { return reinterpret_cast<u8*>(&Transmitter) + r.offset; }

u32 load(const Row& r) {
    // Zeroed first because memcpy fills just the low r.size bytes, which are the low-order ones on
    // a little-endian machine. Copying bytes also spares the code from knowing the field's type.
    u32 v = 0;
    memcpy(&v, field(r), r.size);
    return v;
}

// Writes the low r.size bytes of v and drops the rest, so the field must be wide enough for the
// largest scaled value: 1800 * 1000 does not fit in two bytes.
void store(const Row& r, u32 v) { memcpy(field(r), &v, r.size); }

u32 scale_of(const Row& r) { return (r.format & IN_MS) ? 1000 : 1; }

s32 shown_value(const Row& r) {
    const u32 raw = load(r);
    if (r.bit) return (raw & r.bit) ? 1 : 0;
    // The division drops fractions: a stored 1500 ms shows as 1, and anything below 1000 ms as 0.
    return static_cast<s32>(raw / scale_of(r));
}

void set_value(const Row& r, s32 v) {
    // Temperature and Length are two bits of the same telem field, so the field is read back and
    // only the row's own bit is set or cleared.
    if (r.bit) store(r, v ? (load(r) | r.bit) : (load(r) & ~static_cast<u32>(r.bit)));
    else store(r, static_cast<u32>(v) * scale_of(r));
}

const char* format(const Row& r, s32 v) {
    // Comes before the switch so that it covers any format. Vibration lacks the flag and gets its
    // "Off" from kChoices instead.
    if ((r.format & OFF_AT_ZERO) && v == 0) return "Off";
    switch (r.format & FORMAT_MASK) {
    case F_MODE: tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Mode %d", static_cast<int>(v)); break;
    case F_MINUTES: tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%2dmn", static_cast<int>(v)); break;
    case F_VOLTS: return ROW_Volts(v);
    // TIMER_SetString is given milliseconds, while v is in seconds here.
    case F_TIME: TIMER_SetString(tempstring, v * 1000); break;
    case F_NUMBER: return ROW_Number(v);
    default: {
        const char* choices = kChoices[(r.format & FORMAT_MASK) - F_CHOICE];
        // The second text starts one past the first one's null: for "Celsius" that is 7 + 1 = 8
        // characters in, at "Fahren".
        return v ? choices + strlen(choices) + 1 : choices;
    }
    }
    return tempstring;
}

// The Dimmer target row can change only while a dimmer time is set.
void update_dimmer_target(s32 time) {
    // The lookup can give null for the target row, for instance when it has no widget at the
    // moment; then there is nothing to switch.
    guiObject_t* obj = GUI_GetScrollableObj(&gui_objs.u.tx.scrollable, ITEM_DIMVAL, 0);
    if (obj) GUI_TextSelectEnable(reinterpret_cast<guiTextSelect_t*>(obj), time != 0);
}

void apply(u8 effect, s32 v) {
    switch (effect) {
    case E_VOLUME: MUSIC_Play(MUSIC_VOLUME); break;
    case E_BACKLIGHT: BACKLIGHT_Brightness(static_cast<u8>(v)); break;
    case E_CONTRAST: LCD_Contrast(static_cast<unsigned>(v)); break;
    default: break;
    }
}

const char* value_cb(guiObject_t* obj, int dir, void* data) {
    const Row& r = kRows[reinterpret_cast<uintptr_t>(data)];
    s32 v = shown_value(r);
    // A call with dir 0 only asks for the text. A disabled row, such as Dimmer target while the
    // time is 0, ignores steps but still shows its value.
    if (dir && GUI_IsTextSelectEnabled(obj)) {
        u8 changed = 0;
        // The result is held within min..max: a battery alarm of 7400 goes to 7410 on a short step
        // and 7900 on a long one, while a long step from 8500 stops at 8700.
        v = GUI_TextSelectHelper(v, r.min, r.max, static_cast<s8>(dir), r.step, r.longstep, &changed);
        if (changed) {
            // Stored before the effect runs, so Transmitter already holds the new value by then.
            // At a limit nothing changes, and neither the store nor the effect happens.
            set_value(r, v);
            apply(r.effect, v);
        }
    }
    // Done on plain redraws too, not just after a change, so the target row also follows the time
    // when the list is first drawn. That is why apply has no case for E_DIMMER.
    if (r.effect == E_DIMMER) update_dimmer_target(v);
    return format(r, v);
}

const char* calibrate_text(guiObject_t*, const void*) { return "Calibrate"; }

void calibrate_press(guiObject_t*, const void*) { PAGE_OpenCalibration(); }

// Must agree with row_cb, which uses a second line for the title exactly when section is nonzero.
int size_cb(int absrow, void*) { return kRows[absrow].section ? 2 : 1; }

int row_cb(int absrow, int relrow, int y, void*) {
    tx_obj& o = gui_objs.u.tx;
    const Row& r = kRows[absrow];
    if (r.section) {
        GUI_CreateLabelBox(&o.title[relrow], TITLE_X_OFFSET, static_cast<u16>(y), TITLE_WIDTH, 1,
                           &Display.font[LABEL_STYLE_SECTION], nullptr, nullptr, kSections[r.section - 1]);
        y++;
    }
    GUI_CreateLabelBox(&o.label[relrow], LABEL_X_OFFSET, static_cast<u16>(y), LABEL_WIDTH, 1,
                       &Display.font[LABEL_STYLE_LABEL], nullptr, nullptr, r.label);
    if (absrow == ITEM_STICKS) {
        GUI_CreateButtonPlateText(&o.value[relrow].but, TEXTSEL_X, static_cast<u16>(y), TEXTSEL_X_WIDTH, 1,
                                  &Display.font[LABEL_STYLE_BUTTON], calibrate_text, calibrate_press, nullptr);
    } else {
        GUI_CreateTextSelectPlate(&o.value[relrow].ts, TEXTSEL_X, static_cast<u16>(y), TEXTSEL_X_WIDTH, 1,
                                  &Display.font[LABEL_STYLE_TEXTSEL], nullptr, value_cb,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(absrow)));
    }
    return 1;
}

// The cast serves both kinds of row and relies on but and ts starting at the same address as their
// slot.
guiObject_t* getobj_cb(int relrow, int, void*) { return reinterpret_cast<guiObject_t*>(&gui_objs.u.tx.value[relrow]); }
}  // namespace

void PAGE_TxConfigureInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader("Configure");
    guiScrollable_t* list = &gui_objs.u.tx.scrollable;
    ROW_CreateList(list, ITEM_LAST, row_cb, getobj_cb, size_cb, &current_selected);
}
