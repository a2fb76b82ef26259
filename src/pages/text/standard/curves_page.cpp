// Throttle and pitch curves: the curve of each flight mode (and, for pitch,
// of throttle hold) edited point by point; points not edited by hand are
// interpolated between the ones that are.
#include <string.h>

#include "curves.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Edits the curve of one mixer line at a time. curves_init() collects the lines of the throttle or
// pitch channel, checks their number against the flight mode switch and builds the point widgets.
// mode_cb() and holdstate_cb() then change which line cur_mixer points to, and the point callbacks
// read and write through it. Ends and hand-edited points are anchors, and auto_generate() fills
// the points between them. Since the callbacks share this state, cur_mixer must be set before
// anything is redrawn.
enum CurvesMode : u8 { CURVESMODE_PITCH = 0, CURVESMODE_THROTTLE = 1 };
constexpr int kHoldMode = 3;
constexpr int kMaxPoints = 9;  // the widgets this page has room for

CurvesMode curve_mode;
// Keeps its value between visits and is shared by both pages, which is why curves_init() has to
// limit it for the throttle.
u8 pit_mode;
u8 pit_hold_state;
u8 selectable_bitmaps[7];  // by pit_mode + curve_mode x 4; bit p - 1: point p by hand
u8 created;                // point widgets on the page

mixer_page& state(void) { return pagemem.u.mixer_page; }
Mixer* shown(void) { return state().cur_mixer; }

int flight_modes(void) { return STDMIX_ExpectedLines(mapped_std_channels.switches[SWITCHFUNC_FLYMODE]); }

int num_points(void) { return shown() ? static_cast<int>(CURVE_NumPoints(&shown()->curve)) : 0; }

// Pitch uses entries 0 to 3 and throttle starts at 4, so throttle in Idle Up 1 is entry 1 + 1 * 4
// = 5.
u8& bitmap(void) { return selectable_bitmaps[pit_mode + curve_mode * 4]; }

// Where point i of n sits: L and H on the first line, the middle one below,
// the rest two to a line.
void point_place(int i, int n, u16* x, u16* y, char* label) {
    const int mid = n / 2;
    if (i == 0 || i == n - 1) {
        *x = i ? 11 : 0;
        *y = 2;
        strcpy(label, i ? "H" : "L");
    } else if (i == mid) {
        *x = 5;
        *y = 4;
        strcpy(label, "M");
    } else {
        const int slot = i < mid ? i - 1 : i - 2;
        *x = (slot & 1) ? 11 : 0;
        *y = static_cast<u16>(6 + slot / 2);
        tfp_snprintf(label, 4, "%u", static_cast<unsigned>(i + 1));
    }
}

// The end points are tested first, so the shift is never negative for i = 0. With nine points the
// inner ones, 1 to 7, use bits 0 to 6 of the byte.
bool editable(int i, int n) { return i == 0 || i == n - 1 || (bitmap() & (1u << (i - 1))); }

// Walks from anchor a to the next anchor b and fills the gap linearly. The last point is always an
// anchor, so the final gap is closed too. Without a current line n is 0 and the null p is never
// used.
void auto_generate(void) {
    const int n = num_points();
    s8* p = shown() ? shown()->curve.points : nullptr;
    int a = 0;
    for (int b = 1; b < n; ++b) {
        if (!editable(b, n)) continue;
        for (int i = a + 1; i < b; ++i) {
            // With p[0] = -100, p[4] = 100 and no anchor between, points 1 to 3 become -50, 0 and
            // 50. Integer division drops fractions toward zero.
            p[i] = static_cast<s8>(p[a] + (p[b] - p[a]) * (i - a) / (b - a));
            _GUI_Redraw(&gui_objs.u.stdcurve.val[i].header);
        }
        a = b;
    }
}

void update_textsel_state(void) {
    stdcurve_obj& o = gui_objs.u.stdcurve;
    const int n = created;
    // Hold mode without a hold line has no curve to show, so the point widgets are hidden, not
    // removed, and come back on a mode change.
    const bool hidden = pit_mode == kHoldMode && !pit_hold_state;
    for (int i = 0; i < n; ++i) {
        GUI_SetHidden(&o.vallbl[i].header, hidden);
        GUI_SetHidden(&o.val[i].header, hidden);
        GUI_TextSelectEnable(&o.val[i], editable(i, n));
    }
}

void set_cur_mixer(void) {
    Mixer** m = state().mixer_ptr;
    int index = pit_mode;
    // The hold line comes after the flight mode lines, so its index is the number of switch
    // positions: 3 for a three-position switch. Without a second line, index 1 yields null.
    if (pit_mode == kHoldMode) index = m[1] ? INPUT_NumSwitchPos(m[1]->sw & SRC_INDEX_MASK) : 1;
    state().cur_mixer = index < 4 ? m[index] : nullptr;
}

const char* pointval_cb(guiObject_t* obj, int dir, void* data) {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(data));
    // No line is current in hold mode while hold is off, and a line may have fewer points than the
    // widgets built for an earlier one.
    if (!shown() || i >= num_points() || i >= created) return "";
    s8& point = shown()->curve.points[i];
    s32 v = point;
    // Interpolated points have their select disabled, so they show a value but cannot be stepped.
    if (GUI_IsTextSelectEnabled(obj) && STDMIX_Step(&v, -100, 100, dir)) {
        point = static_cast<s8>(v);
        auto_generate();
    }
    return ROW_Number(v);
}

void press_cb(guiObject_t*, void* data) {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(data));
    bitmap() ^= static_cast<u8>(1u << (i - 1));
    // A point that stops being an anchor takes its interpolated value at once; one that becomes an
    // anchor starts from the value it already has.
    if (!(bitmap() & (1u << (i - 1)))) auto_generate();
    update_textsel_state();
}

const char* point_label_cb(guiObject_t*, const void* data) {
    u16 x, y;
    point_place(static_cast<int>(reinterpret_cast<uintptr_t>(data)), created, &x, &y, tempstring);
    return tempstring;
}

void redraw_points(void) {
    for (guiTextSelect_t& s : gui_objs.u.stdcurve.val) _GUI_Redraw(&s.header);
}

const char* mode_cb(guiObject_t*, int dir, void*) {
    const int last = curve_mode == CURVESMODE_THROTTLE ? flight_modes() - 1 : kHoldMode;
    u8 changed = 0;
    int v = GUI_TextSelectHelper(pit_mode, 0, last, static_cast<s8>(dir), 1, 1, &changed);
    // On the pitch page the modes past the switch's positions are skipped.
    if (curve_mode == CURVESMODE_PITCH && v >= flight_modes() && v < kHoldMode)
        v = dir > 0 ? kHoldMode : flight_modes() - 1;
    // Order matters here: pit_mode selects the line in set_cur_mixer() and the bitmap in
    // update_textsel_state(), and the redraw reads both results.
    if (changed && v != pit_mode) {
        pit_mode = static_cast<u8>(v);
        set_cur_mixer();
        GUI_SetHidden(&gui_objs.u.stdcurve.hold.header, pit_mode != kHoldMode);
        update_textsel_state();
        redraw_points();
    }
    return STDMIX_ModeName(pit_mode);
}

void collect(void);

const char* holdstate_cb(guiObject_t*, int dir, void*) {
    s32 v = pit_hold_state;
    if (pit_mode == kHoldMode && STDMIX_Step(&v, 0, 1, dir)) {
        // Works on copies because mixer_ptr points at the model's own lines, which
        // MIXER_SetMixers() is about to replace.
        Mixer copies[4];
        int n = 0;
        for (Mixer* m : state().mixer_ptr)
            if (m) copies[n++] = *m;
        const int positions = n > 1 ? INPUT_NumSwitchPos(copies[1].sw & SRC_INDEX_MASK) : 1;
        // Also keeps the indexes below in bounds: with positions at most 3, copies[positions] is
        // at most the fourth element.
        if (n < positions || positions > 3) return "";  // lines that do not fit the switch
        if (v) {
            // With no hold line yet, the first line is duplicated, so the hold curve starts as a
            // copy of the Normal one.
            if (n == positions) copies[n] = copies[0];
            const u8 hold = mapped_std_channels.switches[SWITCHFUNC_HOLD] & SRC_INDEX_MASK;
            // curves_init() recognises the hold line by this same first switch index, so the two
            // must stay in step.
            copies[positions].sw = static_cast<u8>((hold ? INPUT_GetFirstSwitch(hold) : 0) | SRC_INVERT);
        }
        // Switching hold off passes only the flight mode lines, which leaves the hold line and its
        // curve out.
        MIXER_SetMixers(copies, v ? positions + 1 : positions);
        pit_hold_state = static_cast<u8>(v);
        // The line pointers are gathered again before set_cur_mixer() picks one, since the lines
        // have just been rewritten.
        collect();
        set_cur_mixer();
        redraw_points();
        update_textsel_state();
    }
    if (pit_mode != kHoldMode) return "";
    return pit_hold_state ? "On" : "Off";
}

void collect(void) {
    const u8 dest = curve_mode == CURVESMODE_THROTTLE ? mapped_std_channels.throttle : mapped_std_channels.pitch;
    // Four entries leave room for three flight modes plus hold.
    STDMIX_GetMixers(state().mixer_ptr, dest, 4);
}

void draw_points(void) {
    stdcurve_obj& o = gui_objs.u.stdcurve;
    const int n = num_points();
    // Records how many widgets exist; a later mode change reuses them and does not build new ones.
    created = static_cast<u8>(n);
    for (int i = 0; i < n; ++i) {
        u16 x, y;
        char label[4];
        point_place(i, n, &x, &y, label);
        void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
        const LabelDesc* tiny = &Display.font[LABEL_STYLE_TINY];
        GUI_CreateLabelBox(&o.vallbl[i], x, y, 3, 1, tiny, point_label_cb, nullptr, data);
        const bool inner = i > 0 && i < n - 1;
        // Only inner points can be toggled between hand-edited and interpolated. press_cb() relies
        // on this, as it shifts by i - 1.
        GUI_CreateTextSelectPlate(&o.val[i], static_cast<u16>(x + 3), y, 5, 1, tiny, inner ? press_cb : nullptr,
                                  pointval_cb, data);
    }
}

void curves_init(CurvesMode mode) {
    PAGE_SetModal(0);
    memset(&state(), 0, sizeof state());
    curve_mode = mode;
    created = 0;
    // Must follow the curve_mode assignment, which decides the channel that is collected.
    collect();
    Mixer** m = state().mixer_ptr;
    int count = 0;
    while (count < 4 && m[count]) ++count;
    pit_hold_state = 0;
    const u8 hold = mapped_std_channels.switches[SWITCHFUNC_HOLD] & SRC_INDEX_MASK;
    if (mode == CURVESMODE_PITCH && count >= 3 && hold)
        pit_hold_state = (m[count - 1]->sw & SRC_INDEX_MASK) == INPUT_GetFirstSwitch(hold);
    // The throttle has no hold curve: a mode carried over from the pitch
    // page falls back to the last flight mode.
    if (mode == CURVESMODE_THROTTLE && pit_mode >= flight_modes()) pit_mode = static_cast<u8>(flight_modes() - 1);
    set_cur_mixer();
    // A three-position switch with hold on needs 3 + 1 = 4 lines. The test comes before any widget
    // is made, as the message needs the widget storage to itself.
    if (count != flight_modes() + pit_hold_state || num_points() > kMaxPoints) {
        STDMIX_ShowInvalid();
        return;
    }
    stdcurve_obj& o = gui_objs.u.stdcurve;
    GUI_CreateLabelBox(&o.title, 0, 0, 7, 1, &Display.font[LABEL_STYLE_LABEL], nullptr, nullptr, "Mode");
    GUI_CreateRect(&o.rect, 0, 1, 24, 1, &Display.font[LABEL_STYLE_DEFAULT]);
    GUI_CreateTextSelectPlate(&o.mode, 7, 0, 10, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, mode_cb, nullptr);
    GUI_CreateTextSelectPlate(&o.hold, 19, 0, 4, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, holdstate_cb, nullptr);
    GUI_SetHidden(&o.hold.header, pit_mode != kHoldMode);
    draw_points();
    update_textsel_state();
    GUI_Select1stSelectableObj();
}
}  // namespace

void PAGE_ThroCurvesInit(int) { curves_init(CURVESMODE_THROTTLE); }
void PAGE_PitCurvesInit(int) { curves_init(CURVESMODE_PITCH); }
