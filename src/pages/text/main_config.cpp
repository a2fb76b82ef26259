// "Main page config": the layout's elements by kind with their sources (or
// "Delete"), the four quick pages, and a button that loads a layout.
#include <string.h>

#include "inputs.h"
#include "misc/printf.h"
#include "pages/text/main_boxes.h"
#include "pages/text/main_elements.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "protocol/protocol.h"
#include "telemetry.h"

namespace {
// sort_rows builds a table from list rows to element indices, and the row callbacks look their
// element up through it on each call, so edits go straight into Model. The table lives in pagemem
// and must be filled before ROW_CreateList asks for rows. Turning a value runs source_cb, which
// picks the stepping and the text by the element's kind. A press on Delete removes the element and
// reopens the page, because the indices in the table no longer match the layout.
constexpr u8 kDelete = 255;
constexpr int kQuickRows = NUM_QUICKPAGES;
// PAGEID_LAST is one past the last page, so quick_cb steps from 0 to this value.
constexpr int kLastPage = PAGEID_LAST - 1;
// The kinds in list order: boxes, toggles, bars, trims, icon, battery, power.
constexpr u8 kKinds[] = {ELEM_SMALLBOX, ELEM_TOGGLE, ELEM_BAR, ELEM_VTRIM, ELEM_MODELICO, ELEM_BATTERY, ELEM_TXPOWER};
// Both box kinds share a name, as do both trims, because sort_rows numbers each pair as one kind.
constexpr const char* kListNames[ELEM_LAST] = {"Box",     "Box",   "Toggle",  "Bar",    "Trimbar",
                                               "Trimbar", "Model", "Battery", "TxPower"};
// Kept outside pagemem, so the memset in PAGE_MainLayoutInit does not lose the list position.
u16 position;

layout_page& mp() { return pagemem.u.layout_page; }
mainconfig_obj& objs() { return gui_objs.u.mainconfig; }
void* as_data(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }
int row_of(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }
elem& elem_at(int row) { return Model.pagecfg2.elem[mp().order[row]]; }

// Rows by kind, and each row's number within its kind.
void sort_rows() {
    int row = 0;
    for (u8 kind : kKinds) {
        int number = 0;
        // Searching on from i + 1 visits each element of the kind once. With a small box at 0, a
        // toggle at 1 and a big box at 2, order becomes 0, 2, 1 and number becomes 1, 2, 1.
        for (int i = MAINPAGE_FindNextElem(kind, 0); i >= 0; i = MAINPAGE_FindNextElem(kind, i + 1)) {
            mp().order[row] = static_cast<u8>(i);
            mp().number[row++] = static_cast<u8>(++number);
        }
    }
    mp().count = static_cast<u8>(row);
}

const char* elem_name(guiObject_t*, const void* data) {
    const int row = row_of(data);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", kListNames[ELEM_TYPE(elem_at(row))], mp().number[row]);
    return tempstring;
}

void toggle_press(guiObject_t* obj, const void* data) {
    PAGE_SaveCurrentPos();
    // TGLICO_Select gets the element's index in the layout, not its list row.
    TGLICO_Select(obj, mp().order[row_of(data)]);
}

// Box sources skip the telemetry range unless telemetry is on, and then
// stop at the last value the protocol reports.
int step_box(int src, int dir) {
    u8 changed;
    const int old = src;
    src = GUI_TextSelectHelper(src, 0, BOX_SRC_LAST, static_cast<s8>(dir), 1, 1, &changed);
    if (!changed || !MAINPAGE_BoxIsTelemetry(static_cast<u8>(src))) return src;
    // With 10 telemetry values last is 14: a step up from 14 reaches 15 and jumps to channel
    // source 41, and a step down from 41 reaches 40 and drops to 14. With telemetry off last is 4,
    // so the whole range is jumped.
    const int last = PROTOCOL_GetTelemetryState() == PROTO_TELEM_ON ? TELEMETRY_GetNumTelemSrc() + BOX_TIMER_LAST
                                                                    : BOX_TIMER_LAST;
    if (src <= last) return src;
    if (dir > 0) return BOX_TELEM_LAST + 1;
    // Only a step down out of the channels jumps. A stored telemetry source that already lies past
    // last moves down one at a time.
    return old > BOX_TELEM_LAST ? last : src;
}

int step_source(unsigned type, int src, int dir) {
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: return step_box(src, dir);
        case ELEM_TOGGLE: return INPUT_SelectAbbrevSource(src, dir);
        case ELEM_BAR: return GUI_TextSelectHelper(src, 0, NUM_DESTINATIONS, static_cast<s8>(dir), 1, 1, nullptr);
        case ELEM_VTRIM:
        case ELEM_HTRIM: return GUI_TextSelectHelper(src, 0, NUM_TRIMS, static_cast<s8>(dir), 1, 1, nullptr);
        default: return src;
    }
}

const char* source_text(unsigned type, u8 src) {
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: return GetBoxSource(tempstring, src);
        case ELEM_TOGGLE: return INPUT_SourceNameAbbrevSwitch(tempstring, src);
        // Bars count channels from 1, so source 1 maps to INP_LAST; 0 stays 0 for no source.
        case ELEM_BAR: return INPUT_SourceName(tempstring, src ? src + INP_LAST - 1u : 0u);
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            if (!src) return "None";
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s%d", "Trim", src);
            return tempstring;
        default: return "None";
    }
}

const char* source_cb(guiObject_t* obj, int dir, void* data) {
    elem& e = elem_at(row_of(data));
    const unsigned type = ELEM_TYPE(e);
    // Icon, battery and power elements have no source to choose, so turning leaves their src as it
    // is.
    if (type < ELEM_MODELICO && dir) {
        // Delete sits one step below 0: a step down from 0 stores 255, a step up from there
        // returns to 0, and further steps down stay on 255. This is settled before step_source,
        // which would take 255 for an ordinary source.
        if (e.src == kDelete) e.src = dir > 0 ? 0 : kDelete;
        else if (e.src == 0 && dir < 0) e.src = kDelete;
        else e.src = static_cast<u8>(step_source(type, e.src, dir));
    }
    // 255 has the top bit set, so Delete can be pressed. A toggle source with that bit also
    // enables the press, which delete_press then ignores.
    GUI_TextSelectEnablePress(reinterpret_cast<guiTextSelect_t*>(obj), e.src & 0x80);
    return e.src == kDelete ? "Delete" : source_text(type, e.src);
}

void delete_press(guiObject_t*, void* data) {
    if (elem_at(row_of(data)).src != kDelete) return;
    elem* const list = Model.pagecfg2.elem;
    int i = mp().order[row_of(data)];
    // Elements must stay packed, since searches stop at the first unused one. Deleting index 1 of
    // four copies 2 to 1 and 3 to 2, then clears 3.
    for (; i + 1 < NUM_ELEMS && ELEM_USED(list[i + 1]); ++i) list[i] = list[i + 1];
    ELEM_SET(list[i], 0, 0, 0);
    // The rebuilt list is a row shorter, so the old position is dropped.
    position = 0;
    PAGE_ChangeByID(PAGEID_MAINCFG, 0);
}

const char* quick_name(guiObject_t*, const void* data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %d", "Menu", row_of(data) + 1);
    return tempstring;
}

const char* quick_cb(guiObject_t*, int dir, void* data) {
    u8& page = Model.pagecfg2.quickpage[row_of(data)];
    u8 changed;
    int next = GUI_TextSelectHelper(page, 0, kLastPage, static_cast<s8>(dir), 1, 1, &changed);
    // Pages that cannot be quick pages are skipped in the turning direction; if the search runs
    // off either end, the old page is kept.
    while (changed && !PAGE_IsValidQuickPage(next)) {
        next += dir > 0 ? 1 : -1;
        if (next >= 0 && next <= kLastPage) continue;
        next = page;
        break;
    }
    page = static_cast<u8>(next);
    return PAGE_GetName(page);
}

const char* load_text(guiObject_t*, const void*) { return "Load"; }
void load_press(guiObject_t*, const void*) { PAGE_PushByID(PAGEID_LOADSAVE, LOAD_LAYOUT); }

void elem_row(int row, int relrow, u16 y) {
    mainconfig_obj& o = objs();
    // Toggles get a button because a press on their name leads to the icon choice; the other kinds
    // need only a label.
    if (ELEM_TYPE(elem_at(row)) == ELEM_TOGGLE)
        GUI_CreateButtonPlateText(&o.first[relrow].button, 1, y, 9, 1, &Display.font[LABEL_STYLE_BUTTON], elem_name,
                                  toggle_press, as_data(row));
    else
        GUI_CreateLabelBox(&o.first[relrow].label, 1, y, 9, 1, &Display.font[LABEL_STYLE_LABEL], elem_name, nullptr,
                           as_data(row));
    GUI_CreateTextSelectPlate(&o.value[relrow], 13, y, 9, 1, &Display.font[LABEL_STYLE_TEXTSEL], delete_press,
                              source_cb, as_data(row));
}

int row_cb(int absrow, int relrow, int y, void*) {
    mainconfig_obj& o = objs();
    const u16 line = static_cast<u16>(y);
    const int n = mp().count;
    if (absrow < n) {
        elem_row(absrow, relrow, line);
    } else if (absrow < n + kQuickRows) {
        // The callbacks of these rows get the quick page's index from 0, not the list row.
        const int q = absrow - n;
        GUI_CreateLabelBox(&o.first[relrow].label, 2, line, 19, 1, &Display.font[LABEL_STYLE_LABEL], quick_name,
                           nullptr, as_data(q));
        GUI_CreateTextSelectPlate(&o.value[relrow], 1, static_cast<u16>(line + 1), 21, 1,
                                  &Display.font[LABEL_STYLE_TEXTSEL], nullptr, quick_cb, as_data(q));
    } else {
        GUI_CreateButtonPlateText(&o.first[relrow].button, 13, line, 9, 1, &Display.font[LABEL_STYLE_BUTTON],
                                  load_text, load_press, nullptr);
    }
    return 1;
}

// A quick page takes two lines, its name and the selector below it. row_cb draws the selector at
// line + 1, so the two must agree.
int size_cb(int absrow, void*) { return absrow >= mp().count && absrow < mp().count + kQuickRows ? 2 : 1; }
}  // namespace

void PAGE_MainLayoutInit(int) {
    memset(&mp(), 0, sizeof mp());
    PAGE_SetModal(0);
    PAGE_ShowHeader("Main page config");
    sort_rows();
    // The extra row after the elements and quick pages is the Load button.
    ROW_CreateList(&objs().scrollable, mp().count + kQuickRows + 1, row_cb, nullptr, size_cb, &position);
}
