// The telemetry monitor: the current values in a fixed table per telemetry
// type, and a second screen (RIGHT, back with LEFT) of the GPS values. A
// value not received lately shows negative, one in alarm flashes. ENTER or
// EXIT mutes the sounding alarms; a long UP resets the values.
#include <iterator>

#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "telemetry.h"

namespace {

// Kinds of a layout item (high nibble of row_type); the value kinds have
// bit 7 set, the low nibble is the item's row.
enum : u8 {
    TYPE_INDEX = 0x10, TYPE_HEADER = 0x20, TYPE_LABEL = 0x30, TYPE_LABEL3 = 0x40,
    TYPE_VALUE = 0x80, TYPE_VALUE2 = 0x90, TYPE_VALUE4 = 0xA0,
};
enum : u8 {
    TEMP_LABEL = 1, VOLT_LABEL, RPM_LABEL, GPS_LABEL, A_LABEL, B_LABEL, L_LABEL, R_LABEL, F_LABEL,
    H_LABEL, RXV_LABEL, BATT_LABEL, DSM_LABEL, CELLS_LABEL, MISC_LABEL, RX_LABEL, TX_LABEL,
    ARROW_LABEL = 255,
};
constexpr const char* kHeaderTexts[] = {"Temp", "Volt", "RPM", "GPS", "A",   "B",    "L",    "R", "F",
                                        "H",    "RxV",  "Bat", "DSM", "Signl", "Misc", "RX", "TX"};

// x and width in columns; source by kind: a header label, an index number
// or a telemetry id; 0 ends a list.
struct telem_layout {
    u8 row_type, x, width, source;
};
struct telem_layout2 {
    const telem_layout* header;
    const telem_layout* layout;
    u8 num_items, row_height;
};

constexpr telem_layout tazu_header[] = {
    {TYPE_HEADER, 2, 6, TEMP_LABEL}, {TYPE_HEADER, 9, 6, VOLT_LABEL}, {TYPE_HEADER, 16, 6, RPM_LABEL},
    {TYPE_HEADER, 22, 2, ARROW_LABEL}, {}};
constexpr telem_layout tazu_layout[] = {
    {TYPE_INDEX | 0, 0, 8, 1}, {TYPE_VALUE | 0, 2, 6, TELEM_TAZU_TEMP1},
    {TYPE_VALUE | 0, 9, 6, TELEM_TAZU_VOLT1}, {TYPE_VALUE | 0, 16, 6, TELEM_TAZU_RPM1},
    {TYPE_INDEX | 1, 0, 8, 2}, {TYPE_VALUE | 1, 2, 6, TELEM_TAZU_TEMP2},
    {TYPE_VALUE | 1, 9, 6, TELEM_TAZU_VOLT2}, {TYPE_VALUE | 1, 16, 6, TELEM_TAZU_RPM2},
    {TYPE_INDEX | 2, 0, 8, 3}, {TYPE_VALUE | 2, 2, 6, TELEM_TAZU_TEMP3}, {TYPE_VALUE | 2, 9, 6, TELEM_TAZU_VOLT3},
    {TYPE_INDEX | 3, 0, 8, 4}, {TYPE_VALUE | 3, 2, 6, TELEM_TAZU_TEMP4}, {}};

// A value's box ends before the next label of its row, since redrawing the
// value blanks its whole box: the fades B and R end at column 16, and the
// RxV and RPM labels start at column 12, past the temperature and battery.
constexpr telem_layout dsm_header[] = {{TYPE_HEADER, 18, 9, DSM_LABEL}, {TYPE_HEADER, 22, 2, ARROW_LABEL}, {}};
constexpr telem_layout dsm_layout[] = {
    {TYPE_HEADER | 0, 0, 8, A_LABEL}, {TYPE_VALUE | 0, 2, 6, TELEM_DSM_FLOG_FADESA},
    {TYPE_HEADER | 0, 9, 8, B_LABEL}, {TYPE_VALUE | 0, 12, 5, TELEM_DSM_FLOG_FADESB},
    {TYPE_HEADER | 0, 17, 8, F_LABEL}, {TYPE_VALUE | 0, 18, 6, TELEM_DSM_FLOG_FRAMELOSS},
    {TYPE_HEADER | 1, 0, 8, L_LABEL}, {TYPE_VALUE | 1, 2, 6, TELEM_DSM_FLOG_FADESL},
    {TYPE_HEADER | 1, 9, 8, R_LABEL}, {TYPE_VALUE | 1, 12, 5, TELEM_DSM_FLOG_FADESR},
    {TYPE_HEADER | 1, 17, 8, H_LABEL}, {TYPE_VALUE | 1, 18, 6, TELEM_DSM_FLOG_HOLDS},
    {TYPE_HEADER | 2, 0, 4, TEMP_LABEL}, {TYPE_VALUE | 2, 5, 6, TELEM_DSM_FLOG_TEMP1},
    {TYPE_HEADER | 2, 12, 4, RXV_LABEL}, {TYPE_VALUE | 2, 18, 6, TELEM_DSM_FLOG_VOLT1},
    {TYPE_HEADER | 3, 0, 4, BATT_LABEL}, {TYPE_VALUE | 3, 5, 6, TELEM_DSM_FLOG_VOLT2},
    {TYPE_HEADER | 3, 12, 4, RPM_LABEL}, {TYPE_VALUE | 3, 18, 6, TELEM_DSM_FLOG_RPM1}, {}};

constexpr telem_layout frsky_header[] = {
    {TYPE_HEADER, 2, 6, MISC_LABEL}, {TYPE_HEADER, 9, 6, BATT_LABEL}, {TYPE_HEADER, 16, 6, CELLS_LABEL},
    {TYPE_HEADER, 22, 2, ARROW_LABEL}, {}};
constexpr telem_layout frsky_layout[] = {
    {TYPE_INDEX | 0, 0, 8, 1}, {TYPE_VALUE | 0, 2, 6, TELEM_FRSKY_RSSI},
    {TYPE_VALUE | 0, 9, 6, TELEM_FRSKY_VOLT1}, {TYPE_VALUE | 0, 18, 6, TELEM_FRSKY_LQI},
    {TYPE_INDEX | 1, 0, 8, 2}, {TYPE_VALUE | 1, 9, 6, TELEM_FRSKY_VOLT2}, {TYPE_VALUE | 1, 18, 6, TELEM_FRSKY_LRSSI},
    {}};

// Rows of four lines: a name, its value below, a second name and value.
constexpr telem_layout tazu_header_gps[] = {{TYPE_HEADER, 18, 9, GPS_LABEL}, {TYPE_HEADER, 22, 2, ARROW_LABEL}, {}};
constexpr telem_layout tazu_layout_gps[] = {
    {TYPE_LABEL | 0, 0, 0, TELEM_GPS_LAT}, {TYPE_VALUE2 | 0, 0, 22, TELEM_GPS_LAT},
    {TYPE_LABEL3 | 0, 0, 0, TELEM_GPS_LONG}, {TYPE_VALUE4 | 0, 0, 22, TELEM_GPS_LONG},
    {TYPE_LABEL | 1, 0, 0, TELEM_GPS_ALT}, {TYPE_VALUE2 | 1, 0, 22, TELEM_GPS_ALT},
    {TYPE_LABEL3 | 1, 0, 0, TELEM_GPS_SPEED}, {TYPE_VALUE4 | 1, 0, 22, TELEM_GPS_SPEED},
    {TYPE_LABEL | 2, 0, 0, TELEM_GPS_TIME}, {TYPE_VALUE2 | 2, 0, 22, TELEM_GPS_TIME}, {}};

template <size_t N>
constexpr bool fits(const telem_layout (&)[N], int room) {
    return static_cast<int>(N) - 1 <= room;
}
static_assert(fits(tazu_layout, TELEMMON_ITEMS) && fits(dsm_layout, TELEMMON_ITEMS) &&
              fits(frsky_layout, TELEMMON_ITEMS) && fits(tazu_layout_gps, TELEMMON_ITEMS));
static_assert(fits(tazu_header, TELEMMON_HEADER_ITEMS) && fits(dsm_header, TELEMMON_HEADER_ITEMS) &&
              fits(frsky_header, TELEMMON_HEADER_ITEMS) && fits(tazu_header_gps, TELEMMON_HEADER_ITEMS));

constexpr telem_layout2 tazu_page = {tazu_header, tazu_layout, 4, 1};
constexpr telem_layout2 dsm_page = {dsm_header, dsm_layout, 4, 1};
constexpr telem_layout2 frsky_page = {frsky_header, frsky_layout, 2, 1};
constexpr telem_layout2 gps_page = {tazu_header_gps, tazu_layout_gps, 3, 4};
// The basic screen by telemetry type; CRSF has only the GPS values here.
constexpr const telem_layout2* kBasicPages[] = {&gps_page, &frsky_page, &tazu_page, &dsm_page};

enum TeleMetryMonitorType : u8 { telemetry_basic, telemetry_gps, telemetry_off };
TeleMetryMonitorType current_page;  // kept between visits
u32 count;

telemtest_obj& objs() { return gui_objs.u.telemtest1; }
telemtest_page& state() { return pagemem.u.telemtest_page; }

const void* as_data(u8 source) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(source)); }
u8 source_of(const void* data) { return static_cast<u8>(reinterpret_cast<uintptr_t>(data)); }
int row_of(const telem_layout& item) { return item.row_type & 0x0f; }

const telem_layout2& _get_telem_layout2() {
    return current_page == telemetry_gps ? gps_page : *kBasicPages[TELEMETRY_Type() & 3];
}
// The list the screen on show was built from.
const telem_layout* shown_items() { return static_cast<const telem_layout*>(objs().scrollable.cb_data); }

const char* header_cb(guiObject_t*, const void* data) {
    const unsigned id = source_of(data);
    if (id == ARROW_LABEL) return current_page == telemetry_gps ? "<-" : "->";
    return id >= 1 && id <= std::size(kHeaderTexts) ? kHeaderTexts[id - 1] : "";
}

const char* index_cb(guiObject_t*, const void* data) { return ROW_Number(source_of(data)); }

const char* name_cb(guiObject_t*, const void* data) {
    char name[16];
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s:", TELEMETRY_ShortName(name, source_of(data)));
    return tempstring;
}

const char* value_cb(guiObject_t*, const void* data) { return TELEMETRY_GetValueStr(tempstring, source_of(data)); }

void item_box(int k, const telem_layout& item, int y) {
    const char* (*text)(guiObject_t*, const void*) = value_cb;
    const LabelDesc* desc = &state().font;
    int below = 0;  // lines under the row's first
    switch (item.row_type & 0xf0) {
    case TYPE_INDEX: text = index_cb, desc = &Display.font[LABEL_STYLE_TINY]; break;
    case TYPE_HEADER: text = header_cb, desc = &Display.font[LABEL_STYLE_DEFAULT]; break;
    case TYPE_LABEL3: below = 2; [[fallthrough]];
    case TYPE_LABEL: text = name_cb, desc = &Display.font[LABEL_STYLE_DEFAULT]; break;
    case TYPE_VALUE2: below = 1; break;
    case TYPE_VALUE4: below = 3; break;
    default: break;
    }
    GUI_CreateLabelBox(&objs().box[k], item.x, static_cast<u16>(y + below), item.width, 1, desc, text, nullptr,
                       as_data(item.source));
}

int row_cb(int absrow, int, int y, void* data) {
    const telem_layout* items = static_cast<const telem_layout*>(data);
    for (int k = 0; k < TELEMMON_ITEMS && items[k].source; ++k) {
        if (row_of(items[k]) < absrow) continue;
        if (row_of(items[k]) > absrow) break;
        item_box(k, items[k], y);
    }
    return 0;
}

void _show_page() {
    const telem_layout2& screen = _get_telem_layout2();
    telemtest_obj& o = objs();
    PAGE_ShowHeader(screen.header == dsm_header ? PAGE_GetName(PAGEID_TELEMMON) : "");
    state().font = Display.font[LABEL_STYLE_TINY];
    state().font.style = LABEL_SQUAREBOX;
    for (int k = 0; k < TELEMMON_HEADER_ITEMS && screen.header[k].source; ++k) {
        const telem_layout& h = screen.header[k];
        const LabelStyle style = h.source == ARROW_LABEL ? LABEL_STYLE_NARROW : LABEL_STYLE_DEFAULT;
        GUI_CreateLabelBox(&o.header[k], h.x, 0, h.width, 1, &Display.font[style], header_cb, nullptr,
                           as_data(h.source));
    }
    GUI_CreateScrollable(&o.scrollable, 0, 1, 24, 11, screen.row_height, screen.num_items, row_cb, nullptr, nullptr,
                         const_cast<telem_layout*>(screen.layout));
    state().telem = Telemetry;
}

unsigned _action_cb(u32 button, unsigned flags, void* data) {
    if (current_page != telemetry_off && (button & (KEY_LEFT | KEY_RIGHT))) {
        const TeleMetryMonitorType next = (button & KEY_RIGHT) ? telemetry_gps : telemetry_basic;
        if ((flags & BUTTON_RELEASE) && next != current_page) {
            current_page = next;
            PAGE_RemoveAllObjects();
            _show_page();
        }
        return 1;
    }
    if ((flags & BUTTON_PRESS) && (button & (KEY_ENTER | KEY_EXIT))) TELEMETRY_MuteAlarm();
    if ((flags & BUTTON_LONGPRESS) && (button & KEY_UP)) {
        BUTTON_InterruptLongPress();
        TELEMETRY_ResetValues();
    }
    return PAGE_DefaultButtonAction(button, flags, data);
}

// Box k: negative while its value is stale or (one refresh in four) in
// alarm, else normal and drawn again when the value changed.
void refresh_box(int k, u8 src, bool blink, const struct Telemetry& now) {
    guiLabel_t* box = &objs().box[k];
    if ((TELEMETRY_HasAlarm(src) && blink) || !TELEMETRY_IsUpdated(src)) {
        GUI_SetLabelDesc(box, &Display.font[LABEL_STYLE_NORMALBOXNEG]);
        return;
    }
    if (_TELEMETRY_GetValue(&now, src) != _TELEMETRY_GetValue(&state().telem, src)) _GUI_Redraw(&box->header);
    GUI_SetLabelDesc(box, &Display.font[LABEL_STYLE_NORMALBOX]);
}
}  // namespace

void PAGE_TelemtestInit(int) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(_action_cb);
    if (!PAGE_TelemStateCheck(tempstring, TEMPSTRING_SIZE)) {
        current_page = telemetry_off;
        // From the first column: further right the 24 columns cut the text.
        GUI_CreateLabelBox(&objs().msg, 0, 10, 0, 0, &Display.font[LABEL_STYLE_DEFAULT], nullptr, nullptr,
                           tempstring);
        return;
    }
    if (current_page > telemetry_gps) current_page = telemetry_basic;
    _show_page();
}

void PAGE_TelemtestEvent(void) {
    if (current_page == telemetry_off) return;
    const bool blink = ++count % 4 == 0;
    const struct Telemetry now = Telemetry;
    const telem_layout* items = shown_items();
    const int first = GUI_ScrollableCurrentRow(&objs().scrollable);
    // The rows on show from the first: a last row cut by the screen's edge
    // shows too, though the list does not count it as visible.
    for (int k = 0; k < TELEMMON_ITEMS && items[k].source; ++k) {
        if (row_of(items[k]) < first) continue;
        if (!(objs().box[k].header.flags & OBJ_IN_LIST)) break;
        if (items[k].row_type & 0x80) refresh_box(k, items[k].source, blink, now);
    }
    state().telem = now;
}
