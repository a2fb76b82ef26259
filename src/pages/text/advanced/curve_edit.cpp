// The curve editor, over the template editor: a copy of one line's curve,
// its points or its two sides stepped one at a time. Save puts the copy
// back, a held ENTER also stores the template editor's work and stays, EXIT
// drops the copy.
#include "curves.h"
#include "misc/printf.h"
#include "pages/text/advanced/template_edit.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
enum Side : u8 { SIDE_SYMMETRIC, SIDE_POS, SIDE_NEG };

curve_edit& ce(void) { return pagemem.u.mixer_page.curve_edit; }
Curve& curve(void) { return ce().curve; }
advcurve_obj& objs(void) { return gui_objs.u.advcurve; }

bool has_points(void) { return CURVE_TYPE(&curve()) >= CURVE_3POINT; }
bool has_sides(void) { return CURVE_TYPE(&curve()) == CURVE_EXPO || CURVE_TYPE(&curve()) == CURVE_DEADBAND; }

void redraw(void) {
    for (guiTextSelect_t& v : objs().value) _GUI_Redraw(&v.header);
    _GUI_Redraw(&objs().graph.header);
}

// Between the 3- and 13-point curves, smoothing kept; other curves stay.
const char* name_cb(guiObject_t*, int dir, void*) {
    Curve& c = curve();
    u8 moved = 0;
    const int t = has_points() ? ROW_Step(CURVE_TYPE(&c), CURVE_3POINT, CURVE_13POINT, dir, &moved) : 0;
    if (moved) {
        c.type = static_cast<u8>((c.type & CURVE_SMOOTH) | t);
        const u8 last = static_cast<u8>(CURVE_NumPoints(&c) - 1);
        if (ce().pointnum > last) ce().pointnum = last;
        redraw();
    }
    return CURVE_GetName(tempstring, &c);
}

const char* smooth_cb(guiObject_t*, int dir, void*) {
    static const char* const kNoYes[] = {"No", "Yes"};
    Curve& c = curve();
    u8 smooth = CURVE_SMOOTHING(&c) ? 1 : 0, moved = 0;
    const char* text = ROW_Choice(&smooth, dir, kNoYes, 2, &moved);
    if (moved) {
        c.type = static_cast<u8>(CURVE_TYPE(&c) | (smooth ? CURVE_SMOOTH : 0));
        _GUI_Redraw(&objs().graph.header);
    }
    return text;
}

const char* point_cb(guiObject_t*, int dir, void*) {
    u8 moved = 0;
    ce().pointnum = static_cast<u8>(ROW_Step(ce().pointnum, 0, CURVE_NumPoints(&curve()) - 1, dir, &moved));
    if (moved) redraw();
    return ROW_Number(ce().pointnum + 1);
}

const char* side_cb(guiObject_t*, int dir, void*) {
    static const char* const kSides[] = {"Symmetric", "Pos", "Neg"};
    u8 moved = 0;
    const char* text = ROW_Choice(&ce().pointnum, dir, kSides, 3, &moved);
    if (moved) redraw();
    return text;
}

// The selected point or side; a deadband in tenths of a percent, 0..255.
const char* value_cb(guiObject_t*, int dir, void*) {
    Curve& c = curve();
    const u8 n = ce().pointnum;
    s8& point = c.points[has_points() ? n : (has_sides() && n == SIDE_NEG ? 1 : 0)];
    const bool deadband = CURVE_TYPE(&c) == CURVE_DEADBAND;
    const s32 v = deadband ? static_cast<u8>(point) : point;
    u8 moved = 0;
    const s32 next = GUI_TextSelectHelper(v, deadband ? 0 : -100, deadband ? 255 : 100, static_cast<s8>(dir), 1, 5,
                                          &moved);
    if (moved) {
        point = static_cast<s8>(next);
        if (has_sides() && n == SIDE_SYMMETRIC) c.points[1] = point;
        _GUI_Redraw(&objs().graph.header);
    }
    if (!deadband) return ROW_Number(next);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d.%d", static_cast<int>(next / 10), static_cast<int>(next % 10));
    return tempstring;
}

const RowDesc kSmooth = {"Smooth", smooth_cb, nullptr, nullptr, nullptr};
const RowDesc kPoint = {"Point", point_cb, nullptr, nullptr, nullptr};
const RowDesc kSide = {"Pos/Neg", side_cb, nullptr, nullptr, nullptr};
const RowDesc kValue = {"Value", value_cb, nullptr, nullptr, nullptr};
const RowDesc* const kPointRows[] = {&kSmooth, &kPoint, &kValue};
const RowDesc* const kSideRows[] = {&kSide, &kValue};

// Mirrored for an inverted source: the line feeds the curve the negated value.
s32 graph_cb(s32 x, void*) { return CURVE_Evaluate(ce().reverse ? -x : x, &curve()); }

void put_back(void) {
    if (ce().edited) *ce().edited = curve();
}

void save_press(guiObject_t*, const void*) {
    put_back();
    PAGE_Pop();
}

void build(void) {
    advcurve_obj& o = objs();
    GUI_CreateTextSelectPlate(&o.name, 1, 0, 11, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, name_cb, nullptr);
    GUI_TextSelectEnable(&o.name, has_points());
    GUI_SetSelectable(&o.name.header, has_points());
    ADVMIX_CreateSave(&o.save, save_press);
    const RowDesc* const* rows = has_points() ? kPointRows : has_sides() ? kSideRows : kPointRows + 2;
    const int count = has_points() ? 3 : has_sides() ? 2 : 1;
    for (int i = 0; i < count; ++i) ROW_Build(*rows[i], &o.label[i], &o.value[i], i + 1, nullptr);
    ADVMIX_CreateGraph(&o.graph, 10000, graph_cb, nullptr);
    GUI_SetSelected(has_points() ? &o.name.header : &o.value[0].header);
}

void hold_save(void) {
    put_back();
    ADVMIX_Rebuild(build);
    PAGE_SaveMixerSetup(&pagemem.u.mixer_page);
}

unsigned action_cb(u32 button, unsigned flags, void*) { return ADVMIX_HoldEnter(button, flags, hold_save); }
}  // namespace

// Opened by the template editor with the copy in place; both sides start
// Symmetric when they are equal.
void PAGE_EditCurvesInit(int) {
    ce().pointnum = has_sides() && curve().points[0] != curve().points[1] ? SIDE_POS : 0;
    PAGE_SetActionCB(action_cb);
    build();
}
