// The model file's reader: one handler call per key, dispatched by section.
// Lines that are accepted with no effect return 1; unknown keys return 0.
#include <string.h>

#include "buttons.h"
#include "config/ini.h"
#include "config/model_file.h"
#include "config/model_names.h"
#include "datalog.h"
#include "inputs.h"
#include "misc/misc.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// Fills the model record one key at a time: the section picks a reader, which compares the key and
// stores the converted value straight into Model. Keys that are absent keep the defaults set
// before the parse. File order matters in places: the protocol key sets the radio that tx_power is
// matched against, the ppm-in mode decides how its maps are stored, and mixer keys belong to the
// line opened by the last src, which ModelReadState remembers between calls. A reader returns 0
// for a line that failed, and the fields set by earlier lines stay.
constexpr int kNameChars = 22;
constexpr int kVirtNameChars = 9;
constexpr int kDisplayFormatChars = 15;

bool key_is(const char* name, const char* key) { return str_ieq(name, key); }

// chars leaves out the null, so dest needs chars + 1 bytes: 23 of the 24 in Model.name, all 10 of
// a virtual channel's name and all 16 of a display format.
void copy_text(char* dest, const char* value, int chars) {
    utf8_strlcpy(dest, value, static_cast<size_t>(chars) + 1);
}

// Numbers take any base; each field clamps them to its range.
s64 number(const char* value) { return ini_number(value, 0); }
// 32-bit fields are written as signed decimal: a negative number stands for
// the upper half of the range.
u32 number_u32(const char* value) { return static_cast<u32>(ini_limit(number(value), INT32_MIN, UINT32_MAX)); }
// Signed bytes written as unsigned ones.
s8 number_byte(const char* value) {
    // 255 and -1 both give -1, and 200 gives -56.
    return static_cast<s8>(static_cast<u8>(ini_limit(number(value), INT8_MIN, UINT8_MAX)));
}

// The number after a section prefix: -1 when missing or 0, so the line fails.
int section_number(const char* section, int prefix_len) {
    const char* p = section + prefix_len;
    if (*p < '0' || *p > '9') return -1;
    // Clamped so that a huge number cannot wrap into a valid one: 99999 becomes 32767, above every
    // section count.
    const int n = ini_clamp<s16>(ini_atoi(p));
    return n > 0 ? n : -1;
}

int find_text_or_keep(const char* const* table, int count, const char* value, bool loose, u8* field) {
    const int i = text_index(table, count, value, loose);
    // An unknown text keeps the field, and the line still counts as accepted.
    if (i >= 0) *field = static_cast<u8>(i);
    return 1;
}
template <int N>
int set_text(const char* const (&table)[N], const char* value, bool loose, u8* field) {
    return find_text_or_keep(table, N, value, loose, field);
}

// An unknown name gives 0, as the name of button 0 does.
u8 parse_button(const char* value) {
    for (unsigned b = 0; b < BUT_LAST; ++b)
        if (str_ieq(INPUT_ButtonName(b), value)) return static_cast<u8>(b);
    return 0;
}

int read_toplevel(ModelReadState* st, const char* name, const char* value) {
    if (key_is(name, "name")) copy_text(Model.name, value, kNameChars);
    else if (key_is(name, "template")) return 1;
    else if (key_is(name, "icon")) CONFIG_ParseIconName(Model.icon, value);
    else if (key_is(name, "automap")) st->auto_map = ini_clamp<u8>(ini_atoi(value));
    else if (key_is(name, "mixermode")) {
        const int mode = text_index(MIXERMODE_NAMES, value, false);
        // Entry 0 is the empty text, so an empty value must not pass as a mode.
        if (mode > 0) Model.mixer_mode = static_cast<MixerMode>(mode);
    } else if (key_is(name, "type")) {
        const int type = text_index(MODELTYPE_NAMES, value, false);
        // Stricter than the mixer mode above: an unknown type fails the line.
        if (type < 0) return 0;
        Model.type = static_cast<ModelType>(type);
    } else return 0;
    return 1;
}

void read_protocol(const char* value) {
    for (u16 i = 0; i < PROTOCOL_COUNT; ++i) {
        if (!str_ieq(PROTOCOL_GetName(i), value)) continue;
        Model.protocol = static_cast<u8>(i);
        // Set along with the protocol because a later tx_power key looks up its levels by radio.
        Model.radio = static_cast<Radio>(PROTOCOL_GetRadio(i));
        PROTOCOL_Load(1);
        return;
    }
}

void read_tx_power(const char* value) {
    const int levels = radio_power_levels(Model.radio);
    // Starts from the highest level, which stays when no text matches. "25mW" gives 2 on NRF24L01,
    // but on CYRF6936, which lacks that text, it gives 7; a radio without levels gets 0.
    Model.tx_power = static_cast<TxPower>(levels ? levels - 1 : 0);
    for (int i = 0; i < levels; ++i) {
        if (str_ieq(radio_tx_power_val(Model.radio, static_cast<unsigned>(i)), value)) {
            Model.tx_power = static_cast<TxPower>(i);
            return;
        }
    }
}

int read_radio(const char* name, const char* value) {
    const s64 v = number(value);
    if (key_is(name, "protocol")) read_protocol(value);
    else if (key_is(name, "num_channels")) Model.num_channels = ini_clamp<u8>(v);
    else if (key_is(name, "fixed_id")) Model.fixed_id = number_u32(value);
    else if (key_is(name, "videosrc")) Model.videosrc = parse_source(value);
    else if (key_is(name, "videoch")) Model.videoch = ini_clamp<u8>(v);
    else if (key_is(name, "videocontrast")) Model.video_contrast = number_byte(value);
    else if (key_is(name, "videobrightness")) Model.video_brightness = number_byte(value);
    else if (key_is(name, "tx_power")) read_tx_power(value);
    else return 0;
    return 1;
}

int read_protocol_opts(const char* name, const char* value) {
    const char** opt = PROTOCOL_GetOptions();
    // Without an option table every key is accepted and ignored.
    if (!opt || !*opt) return 1;
    // pos counts options, not table entries, and is the index into proto_opts.
    for (int pos = 0; opt; opt = option_next(opt), ++pos) {
        if (!str_loose_eq(opt[0], name)) continue;
        // Only the first options have room in the record.
        if (pos >= NUM_PROTO_OPTS) return 1;
        if (option_is_numeric(opt)) {
            Model.proto_opts[pos] = option_clamp(opt, ini_atoi(value));
        } else {
            // A list stores the position of the text after the option's name: for "Off" and "On",
            // "On" is stored as 1. An unknown text leaves the value as it was.
            for (int i = 0; opt[i + 1]; ++i) {
                if (str_loose_eq(opt[i + 1], value)) {
                    Model.proto_opts[pos] = static_cast<s16>(i);
                    break;
                }
            }
        }
        return 1;
    }
    return 0;
}

// A line whose source or destination matches no name is left out, keys and
// all, so that it neither lands on a channel nor leaves keys in a free slot.
void drop_mixer(ModelReadState* st) {
    // src had already claimed the slot; clearing it makes the slot free for the next src.
    if (st->mixer) clear_mixer(*st->mixer);
    st->mixer = nullptr;
    st->dropped = true;
}

// Runs on each src key, so it is this key and not the section header that opens a mixer line. The
// number in the section name is not used: lines fill the free slots in file order.
int start_mixer(ModelReadState* st, const char* value) {
    // Both are set before any return, so that later keys cannot reach the previous line's slot.
    st->mixer = nullptr;
    st->dropped = true;
    const u8 src = parse_source(value);
    if (!(src & 0x7f)) return 0;
    for (struct Mixer& m : Model.mixers) {
        if (m.src) continue;
        st->mixer = &m;
        st->dropped = false;
        m.src = src;
        return 1;
    }
    // No free slot: this line and the rest of its section have no effect.
    return 1;
}

int read_mixer(ModelReadState* st, const char* name, const char* value) {
    if (key_is(name, "src")) return start_mixer(st, value);
    struct Mixer* m = st->mixer;
    // The keys of a line left out go with it; a key before any src fails.
    if (!m) return st->dropped ? 1 : 0;
    const s64 v = number(value);
    if (key_is(name, "dest")) {
        // The first output channel is source INP_LAST and becomes 0; virtual channels follow from
        // 16. Inputs and unknown names come out negative.
        const int dest = (parse_source(value) & 0x7f) - INP_LAST;
        if (dest < 0 || dest >= NUM_DESTINATIONS) {
            drop_mixer(st);
            return 0;
        }
        m->dest = static_cast<u8>(dest);
    } else if (key_is(name, "switch")) m->sw = parse_source(value);
    else if (key_is(name, "scalar")) m->scalar = ini_clamp<s8>(v);
    else if (key_is(name, "offset")) m->offset = ini_clamp<s8>(v);
    else if (key_is(name, "usetrim")) {
        // Flags also hold the mux type, so each key changes just its own bits and the keys may
        // come in any order.
        m->flags = static_cast<u8>(v ? m->flags | MIXER_APPLY_TRIM : m->flags & ~MIXER_APPLY_TRIM);
    } else if (key_is(name, "muxtype")) {
        const int mux = text_index(MUXTYPE_NAMES, value, false);
        if (mux >= 0) m->flags = static_cast<u8>((m->flags & ~MIXER_MUX_MASK) | mux);
    } else if (key_is(name, "curvetype")) {
        const int type = text_index(CURVETYPE_NAMES, value, false);
        // Keeps the smoothing bit in case smooth came before curvetype.
        if (type >= 0) m->curve.type = static_cast<u8>((m->curve.type & CURVE_SMOOTH) | type);
    } else if (key_is(name, "points")) parse_list(value, m->curve.points, CURVE_MAX_POINTS);
    else if (key_is(name, "smooth")) {
        m->curve.type = static_cast<u8>(v ? m->curve.type | CURVE_SMOOTH : m->curve.type & CURVE_TYPE_MASK);
    } else return 0;
    return 1;
}

// ch counts from 0 and is checked by the caller. The file gives min as a signed end point while
// the record holds its magnitude: min=-150 is stored as 150, and a positive one as 0.
int read_channel(int ch, const char* name, const char* value) {
    struct Limit& l = Model.limits[ch];
    const s64 v = number(value);
    if (key_is(name, "reverse")) {
        l.flags = static_cast<u8>(v ? l.flags | CH_REVERSE : l.flags & ~CH_REVERSE);
    } else if (key_is(name, "failsafe")) {
        if (str_ieq(value, "off")) {
            // Only the flag goes: off differs from 0, which is a failsafe position of its own.
            l.flags &= static_cast<u8>(~CH_FAILSAFE_EN);
        } else {
            l.failsafe = ini_clamp<s8>(v);
            l.flags |= CH_FAILSAFE_EN;
        }
    } else if (key_is(name, "display-format")) copy_text(l.displayformat, value, kDisplayFormatChars);
    else if (key_is(name, "safetysw")) l.safetysw = parse_source(value);
    else if (key_is(name, "safetyval")) l.safetyval = ini_clamp<s16>(v);
    else if (key_is(name, "max")) l.max = ini_clamp<u8>(v);
    else if (key_is(name, "min")) l.min = ini_clamp<u8>(-v);
    else if (key_is(name, "speed")) l.speed = ini_clamp<u8>(v);
    else if (key_is(name, "scalar")) l.servoscale = ini_clamp<u8>(v);
    else if (key_is(name, "scalar-")) l.servoscale_neg = ini_clamp<u8>(v);
    else if (key_is(name, "subtrim")) l.subtrim = ini_clamp<s16>(v);
    else if (key_is(name, "display-scale")) l.displayscale = ini_clamp<s16>(v);
    else if (key_is(name, "template")) return set_text(TEMPLATE_NAMES, value, false, &Model.templates[ch]);
    else return 0;
    return 1;
}

int read_virtchan(int vch, const char* name, const char* value) {
    // Virtual channel templates follow those of the 16 outputs, so virtchan1 uses templates[16].
    if (key_is(name, "template"))
        return set_text(TEMPLATE_NAMES, value, false, &Model.templates[NUM_OUT_CHANNELS + vch]);
    if (key_is(name, "name")) {
        copy_text(Model.virtname[vch], value, kVirtNameChars);
        return 1;
    }
    return 0;
}

int read_trim(int idx, const char* name, const char* value) {
    struct Trim& t = Model.trims[idx];
    if (key_is(name, "src")) t.src = parse_source(value);
    else if (key_is(name, "pos")) t.pos = parse_button(value);
    else if (key_is(name, "neg")) t.neg = parse_button(value);
    else if (key_is(name, "step")) t.step = ini_clamp<u8>(number(value));
    else if (key_is(name, "switch")) {
        const u8 sw = parse_switch_pos(value);
        // Without a match sw stays as it was; after a clear that is 0, a trim with one position.
        if (sw) t.sw = sw;
    } else if (key_is(name, "value")) parse_list(value, t.value, NUM_TRIM_POSITIONS);
    else return 0;
    return 1;
}

int read_swash(const char* name, const char* value) {
    const s64 v = number(value);
    // In the bit order of swash_invert, elevator first: col_inv is index 2 and sets 1 << 2 = 4.
    constexpr const char* kInv[] = {"ele_inv", "ail_inv", "col_inv"};
    // In the order of swashmix, aileron first, so the two lists must not be aligned with each
    // other.
    constexpr const char* kMix[] = {"ail_mix", "ele_mix", "col_mix"};
    if (key_is(name, "type")) {
        const int type = text_index(SWASH_NAMES, value, false);
        if (type >= 0) Model.swash_type = static_cast<SwashType>(type);
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        if (key_is(name, kInv[i])) {
            // A 0 does not take the bit away; it relies on the clear before the parse.
            if (v) Model.swash_invert |= static_cast<u8>(1u << i);
            return 1;
        }
        if (key_is(name, kMix[i])) {
            Model.swashmix[i] = ini_clamp<u8>(v);
            return 1;
        }
    }
    return 0;
}

int read_timer(int idx, const char* name, const char* value) {
    struct Timer& t = Model.timer[idx];
    if (key_is(name, "type")) {
        for (unsigned i = 0; i < TIMER_LAST; ++i)
            if (str_ieq(TIMER_TypeName(i), value)) t.type = static_cast<TimerType>(i);
    } else if (key_is(name, "time")) t.timer = ini_clamp<u16>(number(value));
    else if (key_is(name, "val")) t.val = number_u32(value);
    else if (key_is(name, "src")) t.src = parse_source(value);
    else if (key_is(name, "resetsrc")) t.resetsrc = parse_source(value);
    else return 0;
    return 1;
}

int read_alarm(int idx, const char* name, const char* value) {
    struct TelemetryAlarm& a = Model.alarms[idx];
    const s64 v = ini_atoi(value);
    if (key_is(name, "source")) {
        char str[24];
        // Ids count from 1. Without a match src is left alone and the line fails.
        for (int id = 1; id <= TELEMETRY_GetNumTelemSrc(); ++id) {
            if (str_ieq(TELEMETRY_ShortName(str, id), value)) {
                a.src = static_cast<u8>(id);
                return 1;
            }
        }
        return 0;
    }
    if (key_is(name, "above")) a.above = v ? 1 : 0;
    else if (key_is(name, "value")) a.value = ini_clamp<s32>(v);
    else if (key_is(name, "threshold")) a.threshold = ini_clamp<u8>(v);
    else return 0;
    return 1;
}

int read_datalog(const char* name, const char* value) {
    if (key_is(name, "switch")) {
        Model.datalog.enable = parse_source(value);
    } else if (key_is(name, "rate")) {
        for (unsigned i = 0; i < DLOG_RATE_LAST; ++i)
            if (str_loose_eq(DATALOG_RateString(i), value)) Model.datalog.rate = static_cast<u8>(i);
    } else if (key_is(name, "source")) {
        char str[24];
        for (unsigned item = 0; item < DLOG_LAST; ++item) {
            if (str_loose_eq(DATALOG_Source(str, item), value)) {
                DATALOG_ApplyMask(item, 1);
                break;
            }
        }
    }
    // Unknown keys are accepted here, unlike in the radio or swash sections.
    return 1;
}

int read_safety(const char* name, const char* value) {
    // The table is indexed by source without its inversion bit.
    const int idx = str_ieq(name, "auto") ? 0 : parse_source(name) & 0x7f;
    // Index 0 belongs to auto alone; for another key it means that the name matched nothing or
    // named source 0.
    if (idx == 0 && !str_ieq(name, "auto")) return 0;
    const int safe = text_index(SAFETY_NAMES, value, false);
    if (safe < 0) return 0;
    Model.safety[idx] = static_cast<u8>(safe);
    return 1;
}

int read_ppmin(const char* name, const char* value) {
    if (key_is(name, "num_channels")) Model.num_ppmin_channels = ini_clamp<u8>(ini_atoi(value));
    else if (key_is(name, "mode")) {
        const int mode = text_index(PPMIN_MODE_NAMES, value, true);
        if (mode >= 0) Model.ppmin_mode = static_cast<PPMInMode>(mode);
    } else if (key_is(name, "centerpw")) Model.ppmin_centerpw = ini_clamp<u16>(number(value));
    else if (key_is(name, "deltapw")) Model.ppmin_deltapw = ini_clamp<u16>(number(value));
    else if (key_is(name, "switch")) Model.train_sw = parse_source(value);
    else if (str_istarts(name, "map") && name[3] >= '0' && name[3] <= '9') {
        const int k = name[3] - '0';
        // map1 to map8 fill entries 0 to 7; map0 and map9 are accepted without effect.
        if (k < 1 || k > MAX_PPM_IN_CHANNELS) return 1;
        const u8 src = parse_source(value);
        s8& map = Model.ppm_map[k - 1];
        // The mode line must come before the maps, as it decides their meaning: in this mode a map
        // is an output channel index, 0 to 15, or -1 for none; in the others it is a source number
        // with 0 for none.
        if (Model.ppmin_mode == PPM_IN_TRAIN1) {
            const bool channel = src >= INP_LAST && src < INP_LAST + NUM_OUT_CHANNELS;
            map = channel ? static_cast<s8>(src - INP_LAST) : -1;
        } else {
            map = static_cast<s8>(src);
        }
    } else return 0;
    return 1;
}

// Sections numbered from 1: an index from 0, or kIgnore above the count, or
// kFail for a missing number or 0.
constexpr int kIgnore = -2;
constexpr int kFail = -1;
// With a count of 16, "channel16" gives 15, "channel17" gives kIgnore, and "channel0" or a bare
// "channel" gives kFail.
int numbered(const char* section, const char* prefix, int count) {
    const int n = section_number(section, static_cast<int>(strlen(prefix)));
    if (n < 0) return kFail;
    return n > count ? kIgnore : n - 1;
}

using NumberedReader = int (*)(int idx, const char* name, const char* value);
// A kind of section with a number in its name. read gets an index below count, so it can use it on
// its array directly.
struct NumberedSection {
    const char* prefix;
    int count;
    NumberedReader read;
};
// No prefix here begins another, so the order of the rows is free; a new one has to keep it that
// way, since the first match decides.
constexpr NumberedSection kNumbered[] = {
    {"channel", NUM_OUT_CHANNELS, read_channel}, {"virtchan", NUM_VIRT_CHANNELS, read_virtchan},
    {"trim", NUM_TRIMS, read_trim},              {"timer", NUM_TIMERS, read_timer},
    {"telemalarm", NUM_TELEM_ALARMS, read_alarm},
};

int read_section(ModelReadState* st, const char* section, const char* name, const char* value) {
    if (!section[0]) return read_toplevel(st, name, value);
    if (str_ieq(section, "radio")) return read_radio(name, value);
    if (str_ieq(section, "protocol_opts")) return read_protocol_opts(name, value);
    if (str_istarts(section, "mixer")) return read_mixer(st, name, value);
    if (str_ieq(section, "swash")) return read_swash(name, value);
    if (str_ieq(section, "datalog")) return read_datalog(name, value);
    if (str_ieq(section, "ppm-in")) return read_ppmin(name, value);
    if (str_istarts(section, "safety")) return read_safety(name, value);
    if (str_istarts(section, "gui-")) return layout_ini_handler(nullptr, section, name, value);
    for (const NumberedSection& s : kNumbered) {
        if (!str_istarts(section, s.prefix)) continue;
        const int idx = numbered(section, s.prefix, s.count);
        if (idx == kFail) return 0;
        // Sections above the count, for example timer5 with four timers, are skipped without
        // failing.
        return idx == kIgnore ? 1 : s.read(idx, name, value);
    }
    return 0;
}
}  // namespace

int model_ini_handler(void* user, const char* section, const char* name, const char* value) {
    // Reading a protocol's module image and a long file outlast the watchdog.
    CLOCK_ResetWatchdog();
    return read_section(static_cast<ModelReadState*>(user), section, name, value);
}
