// The telemetry alarms of the model: source, direction, limit and delay of
// each of the six, one row each.
#include "config/model.h"
#include "misc/printf.h"
#include "music.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "telemetry.h"

namespace {
// Builds one list row per alarm and edits Model.alarms in place. The row index travels as the data
// pointer of the widgets, and alarm_of and row_of turn it back. A callback with dir 0 only returns
// its text; a nonzero dir may step the setting first. The limit's text and range depend on the
// source, so telem_name_cb redraws it when the source changes. If PAGE_TelemStateCheck fails, its
// message replaces the list.
u16 current_selected;

TelemetryAlarm& alarm_of(const void* data) { return Model.alarms[reinterpret_cast<uintptr_t>(data)]; }
int row_of(const void* data) { return static_cast<int>(reinterpret_cast<uintptr_t>(data)); }

// The next id in the direction that has a range; 0 (None) ends the walk
// downwards, and the last id turns it round.
int step_source(int src, int dir) {
    const int last = TELEMETRY_GetNumTelemSrc();
    for (int tries = 0; tries <= 2 * last + 1; ++tries) {
        src = GUI_TextSelectHelper(src, 0, last, static_cast<s8>(dir), 1, 1, nullptr);
        if (src == 0 || TELEMETRY_GetMaxValue(src) != 0) return src;
        // With last 10 and no range above 8, a step up from 8 tries 9, 10 and 9 and returns 8, so
        // the source stays as it was. The loop bound leaves room for the way up and back.
        if (src == last) dir = -1;
    }
    return 0;
}

const char* telem_name_cb(guiObject_t*, int dir, void* data) {
    TelemetryAlarm& a = alarm_of(data);
    if (dir) {
        const int src = step_source(a.src, dir);
        if (src != a.src) {
            a.src = static_cast<u8>(src);
            guiObject_t* limit = GUI_GetScrollableObj(&gui_objs.u.telemcfg.scrollable, row_of(data), 2);
            if (limit) _GUI_Redraw(limit);
        }
    }
    // A type without names (CRSF) has none for "no source" either.
    return a.src ? TELEMETRY_ShortName(tempstring, a.src) : "None";
}

const char* gtlt_cb(guiObject_t*, int dir, void* data) {
    TelemetryAlarm& a = alarm_of(data);
    if (dir) {
        u8 changed = 0;
        // The choices run from "<=" to ">", the reverse of the stored flag, so the direction is
        // negated: dir 1 takes above from 1 to 0.
        const int v = GUI_TextSelectHelper(a.above, 0, 1, static_cast<s8>(-dir), 1, 1, &changed);
        if (changed) {
            a.above = static_cast<u8>(v);
            TELEMETRY_ResetAlarm(row_of(data));
        }
    }
    return a.above ? "<=" : ">";
}

void sound_test_cb(guiObject_t*, void* data) { MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + row_of(data))); }

// Division truncates towards zero, so a negative value is first moved down by step - 1: -15 with
// step 10 becomes -24, then -20.
s32 floor_to(s32 v, s32 step) { return (v >= 0 ? v : v - step + 1) / step * step; }
}  // namespace

// Step sizes depend on the range and, for wide ranges, on the value. On a boundary the direction
// decides: with min 0 and max 20000, 1000 goes up to 1010 but down to 999.
s32 PAGE_TelemLimitStep(s32 value, int dir, s32 min, s32 max) {
    s32 small = 1, large = 10;
    if (min > 49) small = 50, large = 500;
    else if (max < 1000) small = 1, large = 10;
    else if (max < 10000) small = 10, large = 100;
    else if (value > 10000 || (value == 10000 && dir > 0)) small = 100, large = 1000;
    else if (value > 1000 || (value == 1000 && dir > 0)) small = 10, large = 100;
    const s32 step = (dir > 1 || dir < -1) ? large : small;
    const s32 target = value + (dir > 0 ? step : -step);
    // Rounds back towards the old value, so an uneven one lands on the next multiple in that
    // direction: in small steps of 10, 1234 goes up to 1240 and down to 1230.
    s32 v = dir > 0 ? floor_to(target, small) : -floor_to(-target, small);
    if (v < min) v = min;
    if (v > max) v = max;
    return v;
}

namespace {

const char* limit_cb(guiObject_t*, int dir, void* data) {
    TelemetryAlarm& a = alarm_of(data);
    if (!a.src) return "----";
    if (dir) a.value = PAGE_TelemLimitStep(a.value, dir, TELEMETRY_GetMinValue(a.src), TELEMETRY_GetMaxValue(a.src));
    // A separate buffer, because tempstring is the destination of the formatting below and cannot
    // also be its source.
    char value[24];
    TELEMETRY_GetValueStrByValue(value, a.src, a.value);
    if (!a.threshold) tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s", value);
    else tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%ds%s%s", a.threshold, " ", value);
    return tempstring;
}

void limit_th_cb(guiObject_t* obj, void* data) {
    TelemetryAlarm& a = alarm_of(data);
    // A press adds one second and 9 wraps to 0, for which limit_cb leaves out the delay prefix.
    a.threshold = static_cast<u8>(a.threshold >= 9 ? 0 : a.threshold + 1);
    _GUI_Redraw(obj);
}

const char* idx_cb(guiObject_t*, const void* data) { return ROW_Number(row_of(data) + 1); }

int row_cb(int absrow, int relrow, int y, void*) {
    telemcfg_obj& o = gui_objs.u.telemcfg;
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(absrow));
    const u16 row = static_cast<u16>(y);
    const LabelDesc* tiny = &Display.font[LABEL_STYLE_TINY];
    GUI_CreateLabelBox(&o.idx[relrow], 0, row, 1, 1, tiny, idx_cb, nullptr, data);
    GUI_CreateTextSelectPlate(&o.name[relrow], 2, row, 7, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr,
                              telem_name_cb, data);
    GUI_CreateTextSelectPlate(&o.gtlt[relrow], 11, row, 2, 1, tiny, sound_test_cb, gtlt_cb, data);
    GUI_CreateTextSelectPlate(&o.value[relrow], 15, row, 8, 1, tiny, limit_th_cb, limit_cb, data);
    return 3;
}

guiObject_t* getobj_cb(int relrow, int col, void*) {
    telemcfg_obj& o = gui_objs.u.telemcfg;
    // Adding 3 lets -1 mean the last column: (-1 + 3) % 3 is 2, the limit.
    switch ((col + 3) % 3) {
    case 0: return &o.name[relrow].header;
    case 1: return &o.gtlt[relrow].header;
    default: return &o.value[relrow].header;
    }
}
}  // namespace

void PAGE_TelemconfigInit(int) {
    PAGE_SetModal(0);
    telemcfg_obj& o = gui_objs.u.telemcfg;
    if (!PAGE_TelemStateCheck(tempstring, TEMPSTRING_SIZE)) {
        // From the first column: further right the 24 columns cut the text.
        GUI_CreateLabelBox(&o.msg, 0, 5, 0, 0, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr, tempstring);
        return;
    }
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TELEMCFG));
    ROW_CreateList(&o.scrollable, NUM_TELEM_ALARMS, row_cb, getobj_cb, nullptr, &current_selected);
}
