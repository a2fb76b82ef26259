// Throttle hold, Swash and Switch assignment: the standard pages that edit
// a few fixed fields each, laid out from one table of rows per page.
#include "mixer_standard.h"
#include "misc/printf.h"
#include "music.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Builds three pages of fixed fields on the common helper row(). Throttle hold and Swash write
// straight to the model from their value callbacks. Switch assignment instead edits a copy in
// pagemem, and releasing ENTER runs apply_switches(), which copies it to mapped_std_channels and
// saves it. Throttle hold and Switch assignment share hold_safety_switch(), so the throttle's
// safety switch follows the assigned hold switch.
const LabelDesc* style(LabelStyle s) { return &Display.font[s]; }

guiObject_t* row(guiLabel_t* label, guiTextSelect_t* select, u16 y, u16 label_w, u16 select_x, u16 select_w,
                 const char* text, const char* (*value)(guiObject_t*, int, void*), void* data) {
    GUI_CreateLabelBox(label, 0, y, label_w, 1, style(LABEL_STYLE_LABEL), nullptr, nullptr, text);
    return GUI_CreateTextSelectPlate(select, select_x, y, select_w, 1, style(LABEL_STYLE_TEXTSEL), nullptr, value,
                                     data);
}

// The hold switch as a safety switch: active in its first position.
u8 hold_safety_switch(void) {
    const u8 hold = mapped_std_channels.switches[SWITCHFUNC_HOLD] & SRC_INDEX_MASK;
    // The result 0 stands for no safety switch, so callers can store it directly when no hold
    // switch is assigned.
    return hold ? static_cast<u8>(INPUT_GetFirstSwitch(hold) | SRC_INVERT) : 0;
}

// Throttle hold.
Limit& throttle_limit(void) { return Model.limits[mapped_std_channels.throttle]; }

const char* throhold_cb(guiObject_t*, int dir, void*) {
    Limit& l = throttle_limit();
    s32 on = l.safetysw != 0;
    if (STDMIX_Step(&on, 0, 1, dir)) {
        // With no hold switch assigned this stores 0 even when turned on, so the text below still
        // reads "Off". The select is therefore enabled from safetysw and not from on.
        l.safetysw = on ? hold_safety_switch() : 0;
        // Only a value of 0 is replaced by the default; a position set earlier survives switching
        // hold off and on.
        if (on && l.safetyval == 0) l.safetyval = -110;
        GUI_TextSelectEnable(&gui_objs.u.stdthold.value, l.safetysw != 0);
    }
    return l.safetysw ? "On" : "Off";
}

const char* holdposition_cb(guiObject_t* obj, int dir, void*) {
    Limit& l = throttle_limit();
    // Returns before stepping, so the stored position cannot change while hold is off.
    if (!GUI_IsTextSelectEnabled(obj) || !l.safetysw) return "Off";
    s32 v = l.safetyval;
    if (STDMIX_Step(&v, -200, 200, dir)) l.safetyval = static_cast<s16>(v);
    return ROW_Number(v);
}

// Swash: each label edits the field it names, with that field's invert bit.
struct MixRow {
    const char* label;
    u8 field;  // index into Model.swashmix
    u8 invert;
};
// Rows are in display order, which differs from the field order: the first row, ELE, edits
// swashmix[1] and the second, AIL, swashmix[0].
constexpr MixRow kMixRows[3] = {
    {"ELE Mix", 1, SWASH_INV_ELEVATOR},
    {"AIL Mix", 0, SWASH_INV_AILERON},
    {"PIT Mix", 2, SWASH_INV_COLLECTIVE},
};

void enable_mix_rows(void) {
    for (guiTextSelect_t& s : gui_objs.u.stdswash.mix) GUI_TextSelectEnable(&s, Model.swash_type != SWASH_TYPE_NONE);
}

const char* swashtype_cb(guiObject_t*, int dir, void*) {
    s32 v = Model.swash_type;
    u8 changed = 0;
    // The bounds also keep v a valid index into kKinds, whose entries must follow the order of the
    // swash types.
    v = GUI_TextSelectHelper(v, SWASH_TYPE_NONE, SWASH_TYPE_90, static_cast<s8>(dir), 1, 1, &changed);
    if (changed) {
        Model.swash_type = static_cast<SwashType>(v);
        enable_mix_rows();
    }
    static const char* const kKinds[] = {"", " 120", " 120x", " 140", " 90"};
    // Type 0 reads "1Servo"; the others read like "3Servo 120".
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d%s%s", v ? 3 : 1, "Servo", kKinds[v]);
    return tempstring;
}

const char* swashmix_cb(guiObject_t* obj, int dir, void* data) {
    const MixRow& r = kMixRows[reinterpret_cast<uintptr_t>(data)];
    if (!GUI_IsTextSelectEnabled(obj)) return "None";
    // The model keeps a magnitude and a separate invert bit, joined here into one signed number:
    // 60 with the bit set shows as -60.
    s32 v = (Model.swash_invert & r.invert) ? -Model.swashmix[r.field] : Model.swashmix[r.field];
    if (STDMIX_Step(&v, -100, 100, dir)) {
        // Splits the number again: -61 stores 61 and sets the bit, while 0 or more clears it, so
        // zero is never inverted.
        Model.swashmix[r.field] = static_cast<u8>(v < 0 ? -v : v);
        if (v < 0) Model.swash_invert |= r.invert;
        else Model.swash_invert &= static_cast<u8>(~r.invert);
    }
    return ROW_Number(v);
}

// Switch assignment.
constexpr const char* kFunctionNames[SWITCHFUNC_LAST] = {"Fly mode",     "Thr hold",     "Gyro sense",
                                                        "D/R&Exp -AIL", "D/R&Exp -ELE", "D/R&Exp -RUD"};

const char* switch_cb(guiObject_t*, int dir, void* data) {
    // Refers to the page's copy, so turning through the switches does not touch the assignments in
    // use.
    u8& sw = pagemem.u.switchassign_page.switch_idx[reinterpret_cast<uintptr_t>(data)];
    if (dir) {
        // A result past INP_SWB0 matches neither branch below and leaves the choice as it was.
        const int v = INPUT_SelectAbbrevSource(sw, dir);
        // From the first switch to the last one's first position, never
        // onto the channels that follow the switches.
        if (v < INP_HOLD0) sw = INP_HOLD0;
        else if (v <= INP_SWB0) sw = static_cast<u8>(v);
    }
    return INPUT_SourceNameAbbrevSwitch(tempstring, sw);
}

int switch_row_cb(int absrow, int relrow, int y, void*) {
    stdswitch_obj& o = gui_objs.u.stdswitch;
    row(&o.name[relrow], &o.value[relrow], static_cast<u16>(y), 16, 16, 7, kFunctionNames[absrow], switch_cb,
        reinterpret_cast<void*>(static_cast<uintptr_t>(absrow)));
    return 1;
}

void apply_switches(void) {
    MUSIC_Play(MUSIC_SAVING);
    // Must come before the safety switch update, because hold_safety_switch() reads the hold
    // assignment from mapped_std_channels.
    for (int f = 0; f < SWITCHFUNC_LAST; ++f)
        mapped_std_channels.switches[f] = pagemem.u.switchassign_page.switch_idx[f];
    // Moves an active throttle hold to the new hold switch. If none is assigned any more, this
    // stores 0 and hold is off; a hold that was off stays off.
    if (throttle_limit().safetysw) throttle_limit().safetysw = hold_safety_switch();
    STDMIXER_SaveSwitches();
}

// ENTER's press and long press are taken too, so that its release, which
// applies the choice once, comes back here.
unsigned switch_action(u32 button, unsigned flags, void*) {
    // Other buttons keep their default handling.
    if (!(button & KEY_ENTER)) return PAGE_DefaultButtonAction(button, flags, nullptr);
    if (flags & BUTTON_RELEASE) apply_switches();
    return 1;
}
}  // namespace

void PAGE_ThroHoldInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeader("Throttle hold");
    stdthold_obj& o = gui_objs.u.stdthold;
    row(&o.enlbl, &o.en, 2, 16, 16, 6, "Thr hold", throhold_cb, nullptr);
    row(&o.valuelbl, &o.value, 3, 16, 16, 6, "Hold position", holdposition_cb, nullptr);
    // Sets the starting state; later changes come from throhold_cb().
    GUI_TextSelectEnable(&o.value, throttle_limit().safetysw != 0);
}

void PAGE_SwashInit(int) {
    PAGE_SetModal(0);
    PAGE_ShowHeaderWithSize("SwashType", 11, 1);
    stdswash_obj& o = gui_objs.u.stdswash;
    GUI_CreateTextSelectPlate(&o.type, 11, 0, 12, 1, style(LABEL_STYLE_TEXTSEL), nullptr, swashtype_cb, nullptr);
    for (uintptr_t i = 0; i < 3; ++i)
        row(&o.lbl[i], &o.mix[i], static_cast<u16>(i + 2), 11, 11, 12, kMixRows[i].label, swashmix_cb,
            reinterpret_cast<void*>(i));
    // Has to follow the loop, as it works on the mix selects created there.
    enable_mix_rows();
}

void PAGE_SwitchAssignInit(int) {
    PAGE_SetActionCB(switch_action);
    PAGE_SetModal(0);
    STDMIXER_InitSwitches();
    for (int f = 0; f < SWITCHFUNC_LAST; ++f) {
        const u8 sw = mapped_std_channels.switches[f] & SRC_INDEX_MASK;
        // Reduces each assignment to its switch's first position, the form switch_cb() steps
        // through; 0 means unassigned. The copy must be filled before the list below shows it.
        pagemem.u.switchassign_page.switch_idx[f] = sw ? static_cast<u8>(INPUT_GetFirstSwitch(sw)) : 0;
    }
    PAGE_ShowHeader("Press ENT to change");
    guiScrollable_t* list = &gui_objs.u.stdswitch.scrollable;
    GUI_CreateScrollable(list, 0, 1, 24, 11, 1, SWITCHFUNC_LAST, switch_row_cb, nullptr, nullptr, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(list, 0));
}
