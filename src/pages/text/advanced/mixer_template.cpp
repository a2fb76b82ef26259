// The template editor: one channel's mixer lines in the layout of its
// template (Simple, Expo&DR, Complex; None and the cyclic templates have no
// lines), edited on copies in page memory. Save stores them and closes, a
// held ENTER stores them and stays, EXIT leaves them unstored.
#include <string.h>

#include "curves.h"
#include "inputs.h"
#include "misc/printf.h"
#include "mixer.h"
#include "music.h"
#include "pages/text/advanced/common_advanced.h"
#include "pages/text/advanced/template_edit.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/rows.h"

namespace {
constexpr u8 kShown = 0xff;  // row data: the line the complex layout shows
constexpr s32 kOutputLimit = 12500;

guiObject_t* reselect;  // the widget that opened the curve editor or the reorder dialog

mixer_page& mp(void) { return pagemem.u.mixer_page; }
advmixcfg_obj& objs(void) { return gui_objs.u.advmixcfg; }

unsigned line_index(const void* data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }
Mixer* line_of(const void* data) {
    const unsigned i = line_index(data);
    return i == kShown ? mp().cur_mixer : &mp().mixer[i];
}

bool switch_set(const Mixer& m) { return m.sw & SRC_INDEX_MASK; }
bool fixed(const Mixer& m) { return CURVE_TYPE(&m.curve) == CURVE_FIXED; }
bool expo_dr(void) { return mp().cur_template == MIXERTEMPLATE_EXPO_DR; }
// A rate line (1 mid, 2 low) whose curve is a copy of the high rate's.
bool linked(unsigned line) { return expo_dr() && (line == 1 || line == 2) && (mp().link_curves & line); }

void set_replace(Mixer& m) { m.flags = static_cast<u8>((m.flags & ~MIXER_MUX_MASK) | MUX_REPLACE); }

// A used rate line takes what the high rate decides for every rate.
void sync_rate(mixer_page& p, int r) {
    const Mixer& high = p.mixer[0];
    Mixer& m = p.mixer[r];
    m.src = high.src;
    m.dest = high.dest;
    m.offset = 0;
    set_replace(m);
    m.flags = static_cast<u8>((m.flags & ~MIXER_APPLY_TRIM) | (high.flags & MIXER_APPLY_TRIM));
    if (p.link_curves & r) m.curve = high.curve;
}

// The working lines made consistent with the template, before every redraw
// and save. Later lines replace earlier ones: low rate over mid over high.
void sync_mixers(mixer_page& p) {
    Mixer* m = p.mixer;
    const u8 t = p.cur_template;
    const bool lines = t == MIXERTEMPLATE_SIMPLE || t == MIXERTEMPLATE_EXPO_DR;
    p.num_mixers = t == MIXERTEMPLATE_COMPLEX ? p.num_complex_mixers : lines;
    if (!lines) return;
    m[0].sw = 0;
    set_replace(m[0]);
    if (t == MIXERTEMPLATE_SIMPLE) return;
    m[0].offset = 0;
    for (int r = 1; r <= 2; ++r) {
        if (!switch_set(m[r])) continue;
        sync_rate(p, r);
        p.num_mixers++;
    }
}

// A line for the channel edited, as a new one starts.
void fresh_line(Mixer& m, u8 src) {
    memset(&m, 0, sizeof m);
    MIXER_InitMixer(&m, mp().channel);
    m.src = src;
}

int stored_lines(u8 channel) {
    int n = 0;
    for (const Mixer& m : Model.mixers)
        if ((m.src & SRC_INDEX_MASK) && m.dest == channel) n++;
    return n;
}

// The lines of the layout: a table per template, each row naming the line
// it edits.
struct LayoutRow {
    const RowDesc* desc;
    u8 line;
};
struct Layout {
    const LayoutRow* rows;
    u8 count;
};

void changed(void);
void redraw_values(void);

// Sources and switches: stepped, inverted by ENTER, picked by moving them.
const char* source_step(u8* field, int dir) {
    const u8 before = *field;
    const char* name = ROW_Source(field, dir);
    if (*field != before) changed();
    return name;
}
void source_press(guiObject_t* obj, u8* field) {
    ROW_SourceInvert(obj, field);
    changed();
}
void source_pick(guiObject_t* obj, u8* field, int src) {
    ROW_SourcePick(obj, field, src);
    changed();
}

const char* src_cb(guiObject_t*, int dir, void* data) { return source_step(&line_of(data)->src, dir); }
void src_press(guiObject_t* obj, void* data) {
    if (GUI_IsTextSelectEnabled(obj)) source_press(obj, &line_of(data)->src);
}
const char* src_input(guiObject_t* obj, int src, int, void* data) {
    if (GUI_IsTextSelectEnabled(obj)) source_pick(obj, &line_of(data)->src, src);
    return nullptr;
}

const char* switch_cb(guiObject_t*, int dir, void* data) { return source_step(&line_of(data)->sw, dir); }
void switch_press(guiObject_t* obj, void* data) { source_press(obj, &line_of(data)->sw); }
const char* switch_input(guiObject_t* obj, int src, int, void* data) {
    source_pick(obj, &line_of(data)->sw, src);
    return nullptr;
}

const char* curve_cb(guiObject_t*, int dir, void* data) {
    if (linked(line_index(data))) return "Linked";
    Curve& c = line_of(data)->curve;
    u8 moved = 0;
    const int t = ROW_Step(CURVE_TYPE(&c), CURVE_NONE, CURVE_LAST - 1, dir, &moved);
    if (moved) {
        c.type = static_cast<u8>((c.type & CURVE_SMOOTH) | t);
        changed();
    }
    return CURVE_GetName(tempstring, &c);
}

void curve_press(guiObject_t* obj, void* data) {
    Mixer* m = line_of(data);
    if (linked(line_index(data)) || !GUI_IsTextSelectEnabled(obj) || CURVE_TYPE(&m->curve) <= CURVE_FIXED) return;
    curve_edit& e = mp().curve_edit;
    e.curve = m->curve;
    e.edited = &m->curve;
    e.reverse = m->src & SRC_INVERT;
    reselect = obj;
    PAGE_PushByID(PAGEID_EDITCURVE, 0);
}

// Scale and offset: -125..125 percent.
const char* percent_step(s8* field, int dir) {
    u8 moved = 0;
    *field = static_cast<s8>(GUI_TextSelectHelper(*field, -125, 125, static_cast<s8>(dir), 1, 5, &moved));
    if (moved) changed();
    return ROW_Number(*field);
}
const char* scale_cb(guiObject_t*, int dir, void* data) { return percent_step(&line_of(data)->scalar, dir); }
const char* offset_cb(guiObject_t*, int dir, void* data) { return percent_step(&line_of(data)->offset, dir); }

const char* mux_cb(guiObject_t*, int dir, void* data) {
    static const char* const kMux[MUX_LAST] = {"replace", "mult", "add", "max", "min", "delay"};
    Mixer* m = line_of(data);
    u8 mux = m->flags & MIXER_MUX_MASK, moved = 0;
    const char* name = ROW_Choice(&mux, dir, kMux, MUX_LAST, &moved);
    if (moved) {
        m->flags = static_cast<u8>((m->flags & ~MIXER_MUX_MASK) | mux);
        changed();
    }
    return name;
}

void trim_press(guiObject_t* obj, void* data) {
    line_of(data)->flags ^= MIXER_APPLY_TRIM;
    _GUI_Redraw(obj);
    changed();
}
const char* trim_cb(guiObject_t*, int, void* data) {
    return (line_of(data)->flags & MIXER_APPLY_TRIM) ? "Trim" : "No Trim";
}

int shown_index(void) { return static_cast<int>(mp().cur_mixer - mp().mixer); }

// From the line shown up to 10; a line added this way starts with source 1.
const char* count_cb(guiObject_t*, int dir, void*) {
    mixer_page& p = mp();
    u8 moved = 0;
    const int n = ROW_Step(p.num_complex_mixers, shown_index() + 1, NUM_COMPLEX_MIXERS, dir, &moved);
    if (moved) {
        for (int i = p.num_complex_mixers; i < n; ++i)
            if (!(p.mixer[i].src & SRC_INDEX_MASK)) p.mixer[i].src = 1;
        p.num_complex_mixers = static_cast<u8>(n);
        changed();
    }
    return ROW_Number(p.num_complex_mixers);
}

const char* reorder_name(u8 item) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Mixer %d", item);
    return tempstring;
}

// The lines in their new order; an inserted item is a fresh line with
// source 1. Lines past the new count stay as they were, unsaved.
void reorder_done(u8* list) {
    mixer_page& p = mp();
    Mixer old[NUM_COMPLEX_MIXERS];
    memcpy(old, p.mixer, sizeof old);
    int n = 0;
    for (; n < NUM_COMPLEX_MIXERS && list[n]; ++n) {
        if (list[n] <= p.num_complex_mixers) {
            p.mixer[n] = old[list[n] - 1];
            continue;
        }
        fresh_line(p.mixer[n], 1);
    }
    p.num_complex_mixers = static_cast<u8>(n ? n : 1);
    if (shown_index() >= p.num_complex_mixers) p.cur_mixer = &p.mixer[p.num_complex_mixers - 1];
}

void page_press(guiObject_t* obj, void*) {
    mixer_page& p = mp();
    reselect = obj;
    PAGE_ShowReorderList(p.list, p.num_complex_mixers, static_cast<u8>(shown_index()), NUM_COMPLEX_MIXERS,
                         reorder_name, reorder_done);
}

const char* page_cb(guiObject_t*, int dir, void*) {
    mixer_page& p = mp();
    u8 moved = 0;
    const int i = ROW_Step(shown_index(), 0, p.num_complex_mixers - 1, dir, &moved);
    if (moved) {
        p.cur_mixer = &p.mixer[i];
        redraw_values();
        changed();
    }
    return ROW_Number(i + 1);
}

const char* rate_label(guiObject_t*, const void* data) {
    static const char* const kRates[] = {"High-Rate", "Mid-Rate", "Low-Rate"};
    return kRates[line_index(data) % 3];
}

const RowDesc kSrc = {"Src", src_cb, src_press, src_input, nullptr};
const RowDesc kCurve = {"Curve", curve_cb, curve_press, nullptr, nullptr};
const RowDesc kRate = {nullptr, curve_cb, curve_press, nullptr, rate_label};
const RowDesc kScale = {"Scale", scale_cb, nullptr, nullptr, nullptr};
const RowDesc kScale1 = {"Scale1", scale_cb, nullptr, nullptr, nullptr};
const RowDesc kScale2 = {"Scale2", scale_cb, nullptr, nullptr, nullptr};
const RowDesc kOffset = {"Offset", offset_cb, nullptr, nullptr, nullptr};
const RowDesc kSwitch = {"Switch", switch_cb, switch_press, switch_input, nullptr};
const RowDesc kSwitch1 = {"Switch1", switch_cb, switch_press, switch_input, nullptr};
const RowDesc kSwitch2 = {"Switch2", switch_cb, switch_press, switch_input, nullptr};
const RowDesc kMux = {"Mux", mux_cb, nullptr, nullptr, nullptr};
const RowDesc kCount = {"Mixers", count_cb, nullptr, nullptr, nullptr};
const RowDesc kPage = {"Page", page_cb, page_press, nullptr, nullptr};
const RowDesc kTrim = {nullptr, trim_cb, trim_press, nullptr, nullptr};

const LayoutRow kSimple[] = {{&kSrc, 0}, {&kCurve, 0}, {&kScale, 0}, {&kOffset, 0}};
const LayoutRow kExpoDr[] = {{&kSrc, 0},    {&kRate, 0},    {&kScale, 0}, {&kSwitch1, 1}, {&kRate, 1},
                             {&kScale1, 1}, {&kSwitch2, 2}, {&kRate, 2},  {&kScale2, 2}};
const LayoutRow kComplex[] = {{&kCount, kShown}, {&kPage, kShown},   {&kSwitch, kShown},
                              {&kMux, kShown},   {&kSrc, kShown},    {&kCurve, kShown},
                              {&kScale, kShown}, {&kOffset, kShown}, {&kTrim, kShown}};
static_assert(sizeof kExpoDr / sizeof kExpoDr[0] <= MIXTEMPL_ROWS && sizeof kComplex / sizeof kComplex[0] <= MIXTEMPL_ROWS);

// By template; None and the cyclic templates have no rows.
const Layout kLayouts[MIXERTEMPLATE_CYC1] = {{nullptr, 0}, {kSimple, 4}, {kExpoDr, 9}, {kComplex, 9}};
Layout layout(void) {
    const u8 t = mp().cur_template;
    return t < MIXERTEMPLATE_CYC1 ? kLayouts[t] : kLayouts[0];
}

bool is_link_row(const LayoutRow& r) { return r.desc == &kRate && r.line != 0; }

// A save refused: the channel's lines would pass the 104 of the model or
// the 10 the editor holds.
constexpr const char* kRefused = "Too many mixers:\nnot saved";
}  // namespace

int PAGE_SaveMixerSetup(mixer_page* p) {
    sync_mixers(*p);
    BUTTON_InterruptLongPress();
    // The editor holds ten lines; storing a complex channel that has more
    // would drop the rest.
    if (p->cur_template == MIXERTEMPLATE_COMPLEX && stored_lines(p->channel) > NUM_COMPLEX_MIXERS) {
        PAGE_ShowWarning(nullptr, kRefused);
        return 0;
    }
    const u8 old_template = MIXER_GetTemplate(p->channel);
    MIXER_SetTemplate(p->channel, p->cur_template);
    // With only Switch2 set the stored pair is the high and the low rate.
    Mixer* m = p->mixer;
    const Mixer mid = m[1];
    if (p->cur_template == MIXERTEMPLATE_EXPO_DR && !switch_set(mid)) m[1] = m[2];
    const int stored = MIXER_SetMixers(m, p->num_mixers);
    m[1] = mid;
    if (!stored) {
        MIXER_SetTemplate(p->channel, old_template);
        PAGE_ShowWarning(nullptr, kRefused);
        return 0;
    }
    MUSIC_Play(MUSIC_SAVING);
    return 1;
}

namespace {
// The source is disabled with a fixed curve; in Expo&DR, while every rate
// in use has one, since they share it.
bool source_disabled(void) {
    const Mixer* m = mp().mixer;
    if (!expo_dr()) return fixed(*mp().cur_mixer);
    return fixed(m[0]) && (!switch_set(m[1]) || fixed(m[1])) && (!switch_set(m[2]) || fixed(m[2]));
}

void update_row(const LayoutRow& r, int i) {
    advmixcfg_obj& o = objs();
    guiTextSelect_t* value = &o.value[i];
    const Mixer* m = line_of(reinterpret_cast<void*>(static_cast<uintptr_t>(r.line)));
    if (r.desc == &kSrc) GUI_TextSelectEnable(value, !source_disabled());
    if (r.desc == &kTrim) GUI_SetHidden(&value->header, !MIXER_SourceHasTrim(m->src & SRC_INDEX_MASK));
    if (!expo_dr() || r.line == 0 || r.desc == &kSwitch1 || r.desc == &kSwitch2) return;
    const bool on = switch_set(*m);
    if (is_link_row(r)) GUI_ButtonEnable(&o.first[i].button.header, on);
    GUI_TextSelectEnable(value, on && !(r.desc == &kRate && linked(r.line)));
}

// A layout without them leaves their records unused: marking them is harmless.
void redraw_graphs(void) {
    _GUI_Redraw(&objs().bar.header);
    _GUI_Redraw(&objs().graph.header);
}

// After any edit: the lines follow the template, the rows' states and the
// graphs follow the lines.
void changed(void) {
    sync_mixers(mp());
    const Layout l = layout();
    for (int i = 0; i < l.count; ++i) update_row(l.rows[i], i);
    redraw_graphs();
}

void redraw_values(void) {
    for (guiTextSelect_t& v : objs().value) _GUI_Redraw(&v.header);
}

void link_press(guiObject_t*, const void* data) {
    const unsigned line = line_index(data);
    if (!switch_set(mp().mixer[line])) return;
    mp().link_curves ^= static_cast<u8>(line);
    redraw_values();
    changed();
}

void build_row(const LayoutRow& r, int i) {
    advmixcfg_obj& o = objs();
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(r.line));
    const u16 y = static_cast<u16>(i + 1);
    if (!is_link_row(r)) {
        ROW_Build(*r.desc, &o.first[i].label, &o.value[i], y, data);
        return;
    }
    GUI_CreateButtonPlateText(&o.first[i].button, 0, y, ROW_LABEL_WIDTH, 1, &Display.font[LABEL_STYLE_BUTTON],
                              rate_label, link_press, data);
    GUI_CreateTextSelectPlate(&o.value[i], ROW_VALUE_X, y, ROW_VALUE_WIDTH, 1, &Display.font[LABEL_STYLE_TEXTSEL],
                              r.desc->press, r.desc->value, data);
}

s32 clamp(s32 v, s32 limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// The line's output for input x: curve, scale and offset, clamped.
s32 line_output(const Mixer* m, s32 x) {
    Curve c = m->curve;
    return clamp(CURVE_Evaluate(x, &c) * m->scalar / 100 + m->offset * 100, kOutputLimit);
}
s32 graph_cb(s32 x, void*) { return line_output(mp().cur_mixer, x); }
u8 graph_point(s16* x, s16* y, u8 pos, void*) {
    if (pos) return 0;
    const Mixer* m = mp().cur_mixer;
    const s32 in = clamp(MIXER_SourceValue(raw, m->src), 10000);
    *x = static_cast<s16>(in);
    *y = static_cast<s16>(line_output(m, in));
    return 1;
}
// The channel as the mixer outputs it now.
s32 bar_cb(void*) { return clamp(MIXER_GetChannel(mp().channel, APPLY_ALL), 10000); }

void build_graphs(void) {
    advmixcfg_obj& o = objs();
    if (mp().cur_template == MIXERTEMPLATE_COMPLEX)
        GUI_CreateBarGraph(&o.bar, ADVMIX_GRAPH_X, 0, 1, ADVMIX_GRAPH_HEIGHT, -10000, 10000, BAR_VERTICAL, bar_cb,
                           nullptr);
    ADVMIX_CreateGraph(&o.graph, kOutputLimit, graph_cb, graph_point);
}

const char* channel_name(guiObject_t*, const void*) { return ROW_Fit(MIXPAGE_ChannelName(mp().channel), 9); }

// None..Complex, and the cyclic templates for a helicopter.
u8 last_template(void) { return Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX; }

void build(void);

const char* template_cb(guiObject_t*, int dir, void*) {
    mixer_page& p = mp();
    u8 moved = 0;
    const u8 t = static_cast<u8>(ROW_Step(p.cur_template, MIXERTEMPLATE_NONE, last_template(), dir, &moved));
    if (moved) {
        p.cur_template = t;
        p.cur_mixer = p.mixer;
        ADVMIX_Rebuild(build);
    }
    return MIXER_TemplateName(p.cur_template);
}

void save_press(guiObject_t*, const void*) {
    if (PAGE_SaveMixerSetup(&mp())) PAGE_Pop();
}

// In Expo&DR the graph shows the rate whose row is selected.
void selection_cb(guiObject_t* obj) {
    if (!expo_dr() || !obj || obj->Type != TextSelect) return;
    mp().cur_mixer = line_of(reinterpret_cast<guiTextSelect_t*>(obj)->cb_data);
    _GUI_Redraw(&objs().graph.header);
}

void build(void) {
    advmixcfg_obj& o = objs();
    sync_mixers(mp());
    GUI_CreateLabelBox(&o.chan, 0, 0, 9, 1, &Display.font[LABEL_STYLE_TITLE], channel_name, nullptr, nullptr);
    GUI_CreateTextSelectPlate(&o.tmpl, 10, 0, 7, 1, &Display.font[LABEL_STYLE_TEXTSEL], nullptr, template_cb, nullptr);
    ADVMIX_CreateSave(&o.save, save_press);
    const Layout l = layout();
    for (int i = 0; i < l.count; ++i) build_row(l.rows[i], i);
    if (l.count) build_graphs();
    changed();
    GUI_Select1stSelectableObj();
    GUI_SelectionNotify(selection_cb);
}

// Copies of the channel's lines (at most ten); the rest fresh lines for the
// channel with no source.
void open_channel(int page) {
    mixer_page& p = mp();
    memset(&p, 0, sizeof p);
    const u8 ch = static_cast<u8>(page >= 0 && page < NUM_DESTINATIONS ? page : 0);
    p.channel = ch;
    p.cur_template = MIXER_GetTemplate(ch);
    if (p.cur_template > last_template()) p.cur_template = MIXERTEMPLATE_NONE;
    const int count = MIXER_GetMixers(ch, p.mixer, NUM_COMPLEX_MIXERS);
    for (int i = count; i < NUM_COMPLEX_MIXERS; ++i) fresh_line(p.mixer[i], 0);
    p.num_complex_mixers = static_cast<u8>(count ? count : 1);
    p.link_curves = 3;
    for (int r = 1; r <= 2 && p.cur_template == MIXERTEMPLATE_EXPO_DR; ++r)
        if (count > r && memcmp(&p.mixer[r].curve, &p.mixer[0].curve, sizeof(Curve)) != 0)
            p.link_curves &= static_cast<u8>(~r);
    p.cur_mixer = p.mixer;
    reselect = nullptr;
}

void hold_save(void) {
    ADVMIX_Rebuild(build);
    PAGE_SaveMixerSetup(&mp());
}

unsigned action_cb(u32 button, unsigned flags, void*) { return ADVMIX_HoldEnter(button, flags, hold_save); }
}  // namespace

void PAGE_MixTemplateInit(int page) {
    // Back from the curve editor or the reorder dialog the edit goes on.
    const PageID from = PAGE_PoppedFrom();
    const bool resume = from == PAGEID_EDITCURVE || from == PAGEID_REORDER;
    if (!resume) open_channel(page);
    PAGE_SetActionCB(action_cb);
    build();
    if (resume && reselect && GUI_IsInList(reselect)) GUI_SetSelected(reselect);
}

void PAGE_MixTemplateEvent(void) {
    if (MIXER_GetCachedInputs(mp().inputs, 100)) redraw_graphs();
}

void ADVMIX_CreateGraph(guiXYGraph_t* graph, s16 max_y, s32 (*cb)(s32 x, void* data),
                        u8 (*point_cb)(s16* x, s16* y, u8 pos, void* data)) {
    GUI_CreateXYGraph(graph, ADVMIX_GRAPH_X + 1, 0, ADVMIX_GRAPH_WIDTH, ADVMIX_GRAPH_HEIGHT, -10000,
                      static_cast<s16>(-max_y), 10000, max_y, 2500, 2500, cb, point_cb, nullptr, nullptr);
}

void ADVMIX_CreateSave(guiButton_t* button, void (*press)(guiObject_t* obj, const void* data)) {
    GUI_CreateButtonPlateText(button, ADVMIX_SAVE_X, 0, ADVMIX_SAVE_WIDTH, 1, &Display.font[LABEL_STYLE_BUTTON],
                              nullptr, press, "Save");
}

unsigned ADVMIX_HoldEnter(u32 button, unsigned flags, void (*hold)(void)) {
    if (!(button & KEY_ENTER)) return PAGE_DefaultButtonAction(button, flags, nullptr);
    if (flags & BUTTON_LONGPRESS) {
        hold();
        return 1;
    }
    return (flags & BUTTON_HAD_LONGPRESS) ? 1 : 0;
}

void ADVMIX_Rebuild(void (*build_page)(void)) {
    guiObject_t* const selected = GUI_GetSelected();
    PAGE_RemoveAllObjects();
    build_page();
    if (selected && GUI_IsInList(selected)) GUI_SetSelected(selected);
}
