// The model file's writer: only values that differ from the defaults, in a
// fixed order, formatted straight into the file.
#include <string.h>

#include "config/model_file.h"
#include "config/model_names.h"
#include "curves.h"
#include "datalog.h"
#include "inputs.h"
#include "mixer.h"
#include "misc/printf.h"
#include "protocol/protocol.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// Turns the global Model into INI text through an IniWriter, section by section, with write_model
// fixing the order. Most helpers drop a key, or a whole section, that holds its default, while a
// few keys and headers are written regardless. Mixers have no pass of their own: each channel,
// output or virtual, pulls in the mixers aimed at it, so they end up grouped by destination.
// Source names are built in one shared scratch buffer, so each must be used up before the next is
// made.
char str[24];

// Overwrites str on each call, so a single line can take only one name from here.
const char* src_name(u8 src) { return INPUT_SourceNameReal(str, src); }

void write_mixer(IniWriter& w, const struct Mixer& m) {
    char dest[24];
    // Two names go into one line, so the destination gets its own buffer; with str for both, one
    // would overwrite the other. Adding INP_LAST moves the zero-based channel index into the
    // numbering of sources, where channels follow the inputs.
    w.line("[mixer]\nsrc=%s\ndest=%s\n", src_name(m.src), INPUT_SourceNameReal(dest, m.dest + INP_LAST));
    if (m.sw) w.line("switch=%s\n", src_name(m.sw));
    // The default is 100, not 0, so a scalar of 0 is written.
    if (m.scalar != 100) w.line("scalar=%d\n", m.scalar);
    if (m.offset) w.line("offset=%d\n", m.offset);
    if (!(m.flags & MIXER_APPLY_TRIM)) w.line("usetrim=0\n");
    const unsigned mux = m.flags & MIXER_MUX_MASK;
    if (mux != MUX_REPLACE) w.line("muxtype=%s\n", text_at(MUXTYPE_NAMES, mux));
    const unsigned curve = m.curve.type & CURVE_TYPE_MASK;
    // Without a curve the section ends here, so keys that do not depend on a curve must be written
    // above this line.
    if (curve == CURVE_NONE) return;
    w.line("curvetype=%s\n", text_at(CURVETYPE_NAMES, curve));
    // The mixer is const; the copy gives CURVE_NumPoints a pointer to a curve that may be
    // modified.
    struct Curve c = m.curve;
    const unsigned points = CURVE_NumPoints(&c);
    if (points > 0) {
        // Five bytes a point hold a comma and four characters such as -100, and the last byte is
        // for the terminator.
        char list[CURVE_MAX_POINTS * 5 + 1];
        char* p = list;
        for (unsigned i = 0; i < points && i < CURVE_MAX_POINTS; ++i) {
            // Only the first point goes without a comma, so 0, 50 and 100 give 0,50,100. The
            // pointer then moves to the terminator, where the next point is appended.
            tfp_sprintf(p, i ? ",%d" : "%d", m.curve.points[i]);
            p += strlen(p);
        }
        w.line("points=%s\n", list);
    }
    if (m.curve.type & CURVE_SMOOTH) w.line("smooth=1\n");
}

// The destination's mixers; true when there was one.
bool write_mixers(IniWriter& w, unsigned dest) {
    bool any = false;
    for (const struct Mixer& m : Model.mixers) {
        // A mixer without a source is an empty slot. It is skipped rather than ending the search,
        // so gaps in the array do no harm.
        if (!m.src || m.dest != dest) continue;
        write_mixer(w, m);
        any = true;
    }
    return any;
}

// Compares with a freshly made default limit, field by field, so padding and whatever follows the
// terminator of displayformat have no say. A new field in Limit must be added here, or a change to
// it alone would not bring out the channel's section.
bool is_default_limit(const struct Limit& l) {
    struct Limit d = {};
    MIXER_SetDefaultLimit(&d);
    return l.safetyval == d.safetyval && l.flags == d.flags && l.safetysw == d.safetysw &&
           l.max == d.max && l.min == d.min && l.servoscale == d.servoscale &&
           l.servoscale_neg == d.servoscale_neg && l.failsafe == d.failsafe && l.speed == d.speed &&
           l.subtrim == d.subtrim && l.displayscale == d.displayscale &&
           strcmp(l.displayformat, d.displayformat) == 0;
}

void write_toplevel(IniWriter& w) {
    w.line("name=%s\nmixermode=%s\n", Model.name, text_at(MIXERMODE_NAMES, Model.mixer_mode));
    // The stored path must begin with modelico/, whose nine characters are cut off:
    // modelico/heli.bmp is written as heli.bmp.
    if (Model.icon[0]) w.line("icon=%s\n", Model.icon + strlen("modelico/"));
    if (Model.type != MODELTYPE_HELI) w.line("type=%s\n", text_at(MODELTYPE_NAMES, Model.type));
}

void write_radio(IniWriter& w) {
    w.line("[radio]\nprotocol=%s\n", PROTOCOL_GetName(Model.protocol));
    if (Model.num_channels) w.line("num_channels=%d\n", Model.num_channels);
    if (Model.fixed_id) w.line("fixed_id=%d\n", static_cast<int>(Model.fixed_id));
    if (Model.videosrc) w.line("videosrc=%s\n", src_name(Model.videosrc));
    if (Model.videoch) w.line("videoch=%d\n", Model.videoch);
    // The cast to a byte writes a negative setting as its unsigned value, -1 as 255.
    if (Model.video_contrast) w.line("videocontrast=%d\n", static_cast<u8>(Model.video_contrast));
    if (Model.video_brightness) w.line("videobrightness=%d\n", static_cast<u8>(Model.video_brightness));
    w.line("tx_power=%s\n\n", radio_tx_power_val(Model.radio, Model.tx_power));
}

void write_protocol_opts(IniWriter& w) {
    const char** opt = PROTOCOL_GetOptions();
    if (!opt || !*opt) return;
    w.line("[protocol_opts]\n");
    // Walks the option list and proto_opts in step, so the value at pos belongs to the option at
    // opt. The walk ends with the list or after NUM_PROTO_OPTS values.
    for (int pos = 0; opt && pos < NUM_PROTO_OPTS; opt = option_next(opt), ++pos) {
        const s16 v = Model.proto_opts[pos];
        if (option_is_numeric(opt)) {
            w.line("%s=%d\n", opt[0], v);
            continue;
        }
        // An option is its name followed by its choices up to a null pointer. With two choices
        // count is 2, and a value of 1 picks opt[2], the second one; a value outside 0 to 1 writes
        // no line.
        int count = 0;
        while (opt[count + 1]) ++count;
        if (v >= 0 && v < count) w.line("%s=%s\n", opt[0], opt[v + 1]);
    }
    w.line("\n");
}

void write_channel(IniWriter& w, unsigned ch) {
    const struct Limit& l = Model.limits[ch];
    const u8 tmpl = Model.templates[ch];
    // A channel with default limits and no template needs no header, since each mixer section
    // names its own destination. The blank line then depends on a mixer having been written.
    if (is_default_limit(l) && !tmpl) {
        if (write_mixers(w, ch)) w.line("\n");
        return;
    }
    w.line("[channel%d]\n", ch + 1);
    if (l.flags & CH_REVERSE) w.line("reverse=1\n");
    if (l.safetysw) w.line("safetysw=%s\n", src_name(l.safetysw));
    if (l.safetyval) w.line("safetyval=%d\n", l.safetyval);
    // The literals here and below stand for defaults, so they must agree with
    // MIXER_SetDefaultLimit; a default changed only there would be saved wrongly or left out.
    if (l.max != 150) w.line("max=%d\n", l.max);
    if (l.speed) w.line("speed=%d\n", l.speed);
    if (l.servoscale != 100) w.line("scalar=%d\n", l.servoscale);
    if (l.servoscale_neg) w.line("scalar-=%d\n", l.servoscale_neg);
    if (l.subtrim) w.line("subtrim=%d\n", l.subtrim);
    if (l.displayscale != 100) w.line("display-scale=%d\n", l.displayscale);
    // The flag decides, not the value, so an enabled failsafe of 0 is written.
    if (l.flags & CH_FAILSAFE_EN) w.line("failsafe=%d\n", l.failsafe);
    // The lower limit is held as a positive size and written with its sign: 100 becomes min=-100.
    if (l.min != 150) w.line("min=%d\n", -static_cast<int>(l.min));
    // strcmp does no formatting, so this compares the five characters as they stand. The format
    // goes out as an argument of %s, which keeps its percent signs from being interpreted.
    if (strcmp(l.displayformat, "%3d%%") != 0) w.line("display-format=%s\n", l.displayformat);
    if (tmpl) w.line("template=%s\n", text_at(TEMPLATE_NAMES, tmpl));
    write_mixers(w, ch);
    w.line("\n");
}

void write_virtchan(IniWriter& w, unsigned vch) {
    const char* name = Model.virtname[vch];
    // Virtual channels follow the outputs in templates and in mixer destinations, but count from 1
    // again in the section name.
    const u8 tmpl = Model.templates[NUM_OUT_CHANNELS + vch];
    if (name[0] || tmpl) {
        w.line("[virtchan%d]\n", vch + 1);
        if (name[0]) w.line("name=%s\n", name);
        if (tmpl) w.line("template=%s\n", text_at(TEMPLATE_NAMES, tmpl));
    }
    if (write_mixers(w, NUM_OUT_CHANNELS + vch)) w.line("\n");
}

void write_ppmin(IniWriter& w) {
    const unsigned mode = Model.ppmin_mode;
    if (mode == PPM_IN_OFF) return;
    w.line("[ppm-in]\nmode=%s\nnum_channels=%d\n", text_at(PPMIN_MODE_NAMES, mode), Model.num_ppmin_channels);
    if (mode != PPM_IN_SOURCE) w.line("switch=%s\n", src_name(Model.train_sw));
    if (Model.ppmin_centerpw) w.line("centerpw=%d\n", Model.ppmin_centerpw);
    if (Model.ppmin_deltapw) w.line("deltapw=%d\n", Model.ppmin_deltapw);
    if (mode != PPM_IN_SOURCE) {
        for (int k = 0; k < MAX_PPM_IN_CHANNELS; ++k) {
            const s8 map = Model.ppm_map[k];
            // -1 marks an unmapped channel; 0 is a real entry and is written.
            if (map == -1) continue;
            // In PPM_IN_TRAIN1 the map holds a channel index, shifted by INP_LAST as for a mixer's
            // destination; in the other modes it is already a source number.
            const u8 src = mode == PPM_IN_TRAIN1 ? static_cast<u8>(map + INP_LAST) : static_cast<u8>(map);
            w.line("map%d=%s\n", k + 1, src_name(src));
        }
    }
    w.line("\n");
}

void write_trim(IniWriter& w, unsigned idx) {
    const struct Trim& t = Model.trims[idx];
    if (!t.src) return;
    // Sources 1 to 4 take their names from STICK_NAMES, source 1 being entry 0. Other names lie in
    // str, so the line below must be written before the switch name reuses that buffer.
    const char* src = t.src >= 1 && t.src <= 4 ? STICK_NAMES[t.src - 1] : src_name(t.src);
    w.line("[trim%d]\nsrc=%s\n", idx + 1, src);
    if (t.pos) w.line("pos=%s\n", INPUT_ButtonName(t.pos));
    if (t.neg) w.line("neg=%s\n", INPUT_ButtonName(t.neg));
    if (t.step != 1) w.line("step=%d\n", t.step);
    if (t.sw) w.line("switch=%s\n", INPUT_SourceNameAbbrevSwitchReal(str, t.sw));
    const s8* v = t.value;
    // One nonzero value brings out all six, which keeps each at its position in the list.
    if (v[0] || v[1] || v[2] || v[3] || v[4] || v[5])
        w.line("value=%d,%d,%d,%d,%d,%d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
}

void write_swash(IniWriter& w) {
    // Without a swash type the inversions and mixes are not saved either.
    if (!Model.swash_type) return;
    w.line("[swash]\ntype=%s\n", text_at(SWASH_NAMES, Model.swash_type));
    if (Model.swash_invert & SWASH_INV_ELEVATOR) w.line("ele_inv=1\n");
    if (Model.swash_invert & SWASH_INV_AILERON) w.line("ail_inv=1\n");
    if (Model.swash_invert & SWASH_INV_COLLECTIVE) w.line("col_inv=1\n");
    constexpr const char* kMix[] = {"ail_mix", "ele_mix", "col_mix"};
    for (int i = 0; i < 3; ++i)
        if (Model.swashmix[i] != 60) w.line("%s=%d\n", kMix[i], Model.swashmix[i]);
}

void write_timer(IniWriter& w, unsigned idx) {
    const struct Timer& t = Model.timer[idx];
    // A stopwatch without a source counts as an unused timer and gets no section.
    if (!t.src && t.type == TIMER_STOPWATCH) return;
    w.line("[timer%d]\n", idx + 1);
    if (t.type != TIMER_STOPWATCH) w.line("type=%s\n", TIMER_TypeName(t.type));
    if (t.src) w.line("src=%s\n", src_name(t.src));
    if (t.resetsrc) w.line("resetsrc=%s\n", src_name(t.resetsrc));
    const bool countdown = t.type == TIMER_COUNTDOWN || t.type == TIMER_COUNTDOWN_PROP;
    // The set time is written for the two countdown types alone, and the running value below for a
    // permanent timer alone.
    if (countdown && t.timer) w.line("time=%d\n", t.timer);
    if (t.type == TIMER_PERMANENT && t.val) w.line("val=%d\n", static_cast<int>(t.val));
}

void write_alarm(IniWriter& w, unsigned idx) {
    const struct TelemetryAlarm& a = Model.alarms[idx];
    if (!a.src) return;
    w.line("[telemalarm%d]\nsource=%s\n", idx + 1, TELEMETRY_ShortName(str, a.src));
    if (a.above) w.line("above=1\n");
    w.line("value=%d\nthreshold=%d\n", static_cast<int>(a.value), a.threshold);
}

void write_datalog(IniWriter& w) {
    w.line("[datalog]\nswitch=%s\nrate=%s\n", src_name(Model.datalog.enable),
           DATALOG_RateString(Model.datalog.rate));
    for (unsigned item = 0; item < DLOG_LAST; ++item)
        if (Model.datalog.source[item / 8] & (1u << (item % 8)))
            w.line("source=%s\n", DATALOG_Source(str, item));
}

void write_safety(IniWriter& w) {
    w.line("[safety]\n");
    for (unsigned i = 0; i < NUM_SOURCES; ++i) {
        const u8 safe = Model.safety[i];
        // Index 0 is written as Auto instead of being looked up as a source.
        if (safe) w.line("%s=%s\n", i ? src_name(static_cast<u8>(i)) : "Auto", text_at(SAFETY_NAMES, safe));
    }
}
}  // namespace

// The two channel loops together cover destinations 0 to NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS - 1,
// each once, so no mixer is written twice.
void write_model(IniWriter& w) {
    write_toplevel(w);
    write_radio(w);
    write_protocol_opts(w);
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ++ch) write_channel(w, ch);
    for (unsigned vch = 0; vch < NUM_VIRT_CHANNELS; ++vch) write_virtchan(w, vch);
    write_ppmin(w);
    for (unsigned i = 0; i < NUM_TRIMS; ++i) write_trim(w, i);
    write_swash(w);
    for (unsigned i = 0; i < NUM_TIMERS; ++i) write_timer(w, i);
    for (unsigned i = 0; i < NUM_TELEM_ALARMS; ++i) write_alarm(w, i);
    write_datalog(w);
    write_safety(w);
    write_layout(w);
}
