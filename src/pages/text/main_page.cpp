// The main page: the model name and the layout's elements (boxes, toggles,
// bars, trims, battery, power), each redrawn only when its value changed;
// ENTER opens the menu, RIGHT starts and stops the timers, LEFT resets them.
#include <string.h>

#include "config/model_names.h"
#include "config/tx.h"
#include "mixer.h"
#include "pages/text/main_boxes.h"
#include "pages/text/main_elements.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "target/drivers/input/analog.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "timer.h"

namespace {
// PAGE_MainInit builds a widget for each valid element, and PAGE_MainEvent then polls them,
// comparing the current value with the one kept in mp().elem and redrawing on a difference. Layout
// element, stored value and widget share one index, which most widgets carry as their data so that
// their callbacks can look the source up again when drawing. A value is therefore stored when its
// box, bar or trim is created, and toggles read their icon from the same store. The battery keeps
// its reading apart, on its own timer.
constexpr u32 kBatteryScan = 2000;  // ms

// Clock time before which update_battery does nothing.
u32 next_scan;

main_page& mp() { return pagemem.u.main_page; }
mainpage_obj& objs() { return gui_objs.u.mainpage; }

const void* as_data(int i) { return reinterpret_cast<const void*>(static_cast<intptr_t>(i)); }
int elem_of(const void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// negative is set for timers below zero and for stale telemetry.
const LabelDesc& box_style(unsigned type, bool negative) {
    if (type == ELEM_BIGBOX) return Display.font[negative ? LABEL_STYLE_BIGBOXNEG : LABEL_STYLE_BIGBOX];
    return Display.font[negative ? LABEL_STYLE_SMALLBOXNEG : LABEL_STYLE_SMALLBOX];
}

const char* box_text(guiObject_t*, const void* data) {
    return MAINPAGE_BoxText(Model.pagecfg2.elem[elem_of(data)].src);
}

s32 bar_value(void* data) {
    // Bar sources count channels from 1, the mixer from 0. Box values also ask for APPLY_SCALAR;
    // bars do not.
    return MIXER_GetChannel(Model.pagecfg2.elem[elem_of(data)].src - 1u, APPLY_SAFETY);
}

s32 trim_raw(int i) { return *MIXER_GetTrim(Model.pagecfg2.elem[i].src - 1u); }
// The graph runs from -10000 to 10000, so a trim of 100 fills it and one of 25 is drawn at 2500.
// Changes are detected on the raw value instead.
s32 trim_value(void* data) { return trim_raw(elem_of(data)) * 100; }

const char* toggle_text(guiObject_t* obj, const void* data) {
    // The data passed on is the icon number update_toggle stored, not the element's index.
    return TGLICO_font_cb(obj, reinterpret_cast<const void*>(static_cast<intptr_t>(mp().elem[elem_of(data)])));
}

const char* voltage_text(guiObject_t*, const void*) {
    const int mv = mp().battery;
    // A reading of 1000 mV or less is shown as dashes, not as a voltage.
    if (mv <= 1000) return "-.--V";
    return ROW_Volts(mv);
}

const char* power_text(guiObject_t*, const void*) { return radio_tx_power_val(Model.radio, Model.tx_power); }

void create_elem(int i, const elem& e) {
    u16 x, y, w, h;
    const unsigned type = ELEM_TYPE(e);
    // An element rejected here gets no widget, which is why PAGE_MainEvent tests GUI_IsInList
    // before updating. The coordinates are filled in only when GetWidgetLoc succeeds, so it has to
    // come first.
    if (!GetWidgetLoc(&e, &x, &y, &w, &h) || !MAINPAGE_ElemSourceValid(e)) return;
    mainpage_elem& o = objs().elem[i];
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            // Stored before the label is made, since a timer's style depends on its sign.
            mp().elem[i] = MAINPAGE_BoxValue(e.src);
            GUI_CreateLabelBox(&o.label, x, y, w, h, &box_style(type, MAINPAGE_BoxIsTimer(e.src) && mp().elem[i] < 0),
                               box_text, nullptr, as_data(i));
            break;
        case ELEM_TOGGLE:
            // Toggles use a fixed 2 by 2 cells instead of the size from GetWidgetLoc.
            GUI_CreateLabelBox(&o.label, x, y, 2, 2, &Display.font[LABEL_STYLE_DEFAULT], toggle_text, nullptr,
                               as_data(i));
            // update_toggle reads a hidden label as showing no icon, so the first icon it finds is
            // drawn.
            GUI_SetHidden(&o.label.header, 1);
            break;
        case ELEM_BAR:
            mp().elem[i] = bar_value(const_cast<void*>(as_data(i)));
            GUI_CreateBarGraph(&o.bar, x, y, w, h, -10000, 10000, BAR_VERTICAL, bar_value,
                               const_cast<void*>(as_data(i)));
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            mp().elem[i] = trim_raw(i);
            GUI_CreateBarGraph(&o.bar, x, y, w, h, -10000, 10000, type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_INVHORIZONTAL,
                               trim_value, const_cast<void*>(as_data(i)));
            break;
        case ELEM_MODELICO:
            GUI_CreateImageOffset(&o.image, x, y, w, h, 0, 0, CONFIG_GetCurrentIcon(), nullptr, nullptr);
            break;
        case ELEM_BATTERY:
            GUI_CreateLabelBox(&o.label, x, y, w, h, &Display.font[LABEL_STYLE_BATTERY], voltage_text, nullptr, nullptr);
            break;
        // Only the power element gets here, as GetWidgetLoc has turned down unknown types.
        default:
            GUI_CreateLabelBox(&o.label, x, y, w, h, &Display.font[LABEL_STYLE_TINY], power_text, nullptr, nullptr);
            break;
    }
}

// A changed value is stored and its widget redrawn.
void refresh_if_changed(int i, s32 value) {
    if (value == mp().elem[i]) return;
    mp().elem[i] = value;
    _GUI_Redraw(&objs().elem[i].label.header);
}

void update_box(int i, const elem& e) {
    guiLabel_t& label = objs().elem[i].label;
    const unsigned type = ELEM_TYPE(e);
    const s32 value = MAINPAGE_BoxValue(e.src);
    if (MAINPAGE_BoxIsTimer(e.src)) {
        // A change of sign needs another style and is tested apart: -500 and 500 both divide to 0
        // and would look unchanged below.
        if ((value < 0) != (mp().elem[i] < 0)) {
            GUI_SetLabelDesc(&label, &box_style(type, value < 0));
            mp().elem[i] = value;
            _GUI_Redraw(&label.header);
        } else if (value / 1000 != mp().elem[i] / 1000) {
            // Only whole steps of 1000 are drawn: going from 12345 to 12100 is not, going on to
            // 11999 is. Until then the older value stays stored.
            refresh_if_changed(i, value);
        }
    } else if (MAINPAGE_BoxIsTelemetry(e.src) && MAINPAGE_TelemetryStale(e.src)) {
        GUI_SetLabelDesc(&label, &box_style(type, true));
    } else if (value != mp().elem[i]) {
        if (MAINPAGE_BoxIsTelemetry(e.src)) GUI_SetLabelDesc(&label, &box_style(type, false));
        refresh_if_changed(i, value);
    }
}

// The icon of the switch position that is on; 0 for none.
int toggle_icon(const elem& e) {
    const s32* raw_values = MIXER_GetInputs();
    const unsigned src = e.src & 0x7f;
    // These sources are tried as groups of up to three. For source 6 with extra holding 3, 0 and
    // 5, input 8 being on gives icon 5. Zero entries are skipped and the first match wins.
    if (src >= 6 && src <= 25) {
        for (unsigned n = 0; n < 3; ++n)
            if (e.extra[n] && src + n < NUM_SOURCES && raw_values[src + n] > 0) return e.extra[n];
        return 0;
    }
    // Other sources have two states: extra[1] above zero, extra[0] otherwise. Either may be 0 for
    // no icon.
    return raw_values[src] > 0 ? e.extra[1] : e.extra[0];
}

void update_toggle(int i, const elem& e) {
    guiLabel_t& label = objs().elem[i].label;
    const int icon = toggle_icon(e);
    const bool hidden = label.header.flags & OBJ_HIDDEN;
    // Unchanged, it is not drawn again.
    if (icon == (hidden ? 0 : mp().elem[i])) return;
    // Hiding first and showing again after the new icon is stored gets the label drawn with that
    // icon. Without an icon it just stays hidden, and the old number left in mp().elem does not
    // count.
    GUI_SetHidden(&label.header, 1);
    if (!icon) return;
    mp().elem[i] = icon;
    GUI_SetHidden(&label.header, 0);
}

void update_battery(int i) {
    if (CLOCK_getms() < next_scan) return;
    next_scan = CLOCK_getms() + kBatteryScan;
    guiLabel_t& label = objs().elem[i].label;
    const int mv = static_cast<int>(PWR_ReadVoltage());
    if (mv < Transmitter.batt_alarm) {
        GUI_SetLabelDesc(&label, &Display.font[LABEL_STYLE_BATT_ALARM]);
        _GUI_Redraw(&label.header);
    }
    const int now = mv / 10, shown = mp().battery / 10;
    // Works in steps of 10 mV and ignores a rise of one step, so the text does not flicker. With
    // 4100 shown, 4110 changes nothing, while 4120 or 4090 is drawn. The stored reading is kept
    // meanwhile, so a slow rise still shows in the end.
    if (now == shown || now == shown + 1) return;
    mp().battery = static_cast<s16>(mv);
    _GUI_Redraw(&label.header);
}

void update_elem(int i, const elem& e) {
    switch (ELEM_TYPE(e)) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: update_box(i, e); break;
        case ELEM_TOGGLE: update_toggle(i, e); break;
        case ELEM_BAR: refresh_if_changed(i, bar_value(const_cast<void*>(as_data(i)))); break;
        case ELEM_VTRIM:
        case ELEM_HTRIM: refresh_if_changed(i, trim_raw(i)); break;
        case ELEM_BATTERY: update_battery(i); break;
        default: break;
    }
}

unsigned main_action(u32 button, unsigned flags, void* data) {
    // Presses drive the menu and the timers; other button events go to the trims. Keys are tested
    // as bits, so one event may carry several.
    if (flags & BUTTON_PRESS) {
        if (button & KEY_ENTER) PAGE_PushByID(PAGEID_MENU, 0);
        for (unsigned t = 0; t < NUM_TIMERS; ++t) {
            if (button & KEY_RIGHT) TIMER_StartStop(t);
            if (button & KEY_LEFT) TIMER_Reset(t);
        }
    } else {
        MIXER_UpdateTrim(button, flags, data);
    }
    return 1;
}
}  // namespace

void PAGE_MainInit(int) {
    memset(&mp(), 0, sizeof mp());
    PAGE_SetModal(0);
    PAGE_SetActionCB(main_action);
    next_scan = CLOCK_getms() + kBatteryScan;
    GUI_CreateLabelBox(&objs().name, 0, 0, 24, 1, &Display.font[LABEL_STYLE_MODELNAME], nullptr, nullptr, Model.name);
    // Stops at the first unused element, as the layout is packed from the front.
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.pagecfg2.elem[i]); ++i) create_elem(i, Model.pagecfg2.elem[i]);
    // The reading that voltage_text shows and update_battery compares with until a later scan
    // replaces it.
    mp().battery = static_cast<s16>(PWR_ReadVoltage());
}

void PAGE_MainEvent(void) {
    // No element is updated while the page is modal.
    if (PAGE_GetModal()) return;
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.pagecfg2.elem[i]); ++i)
        if (GUI_IsInList(&objs().elem[i].label.header)) update_elem(i, Model.pagecfg2.elem[i]);
}

void PAGE_MainExit(void) {}
