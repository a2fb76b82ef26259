// Per-channel read-outs: the limit steps from a mixed value to an output,
// sources as values and conditions, channel defaults and the names of
// templates and swash types.
#include <string.h>

#include <algorithm>

#include "inputs.h"
#include "mixer.h"

namespace {

// A servoscale_neg of 0 means the negative side shares servoscale. With servoscale 100 and
// servoscale_neg 50, -8000 becomes -4000 while 8000 stays as it is.
s32 servo_scale(s32 v, const Limit* limit) {
    if (v < 0 && limit->servoscale_neg) return v * limit->servoscale_neg / 100;
    return v * limit->servoscale / 100;
}

// Limits v to what the channel may move from its previous output this pass.
s32 speed_limit(s32 v, s32 previous, u8 speed) {
    // Each division rounds down: speed 10 with a mixer_period of 4 gives 1666, then 6664, then a
    // step of 66. Speed 0 would pin the output to its previous value, so apply_limits skips the
    // call then.
    const s32 rate = static_cast<s32>(((static_cast<u32>(speed) * 10000 / 60) * mixer_period) / 100);
    return std::clamp(v, previous - rate, previous + rate);
}

}  // namespace

s32 MIXER_ApplyLimits(unsigned channel, struct Limit* limit, s32* values, s32* previous,
                      unsigned flags) {
    return apply_limits(channel, limit, values, previous, flags,
                        get_trim(SRC_CHANNEL_FIRST + channel));
}

s32 apply_limits(unsigned channel, struct Limit* limit, s32* values, s32* previous, unsigned flags,
                 s32 trim) {
    // Channels past the outputs return here with trim only, and limit is not read for them.
    s32 v = values[SRC_CHANNEL_FIRST + channel] + trim;
    if (channel >= NUM_OUT_CHANNELS) return v;
    bool safety = false;
    if ((flags & APPLY_SAFETY) && MIXER_SourceIsOn(values, limit->safetysw)) {
        // The safety value replaces both mix and trim, but still passes through the scale,
        // reverse, subtrim and limit steps below. A safetyval of -100 enters them as -10000.
        v = Model.limits[channel].safetyval * 100;
        safety = true;
    }
    if (flags & APPLY_SCALAR) v = servo_scale(v, limit);
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE)) v = -v;
    // Added after the reversal, so its direction does not flip with CH_REVERSE. The unit is a
    // tenth of a percent: 25 adds 250, or 2.5 %.
    if (flags & APPLY_SUBTRIM) v += limit->subtrim * 10;
    // Safety bypasses the speed limit so that it takes effect in one pass. previous may be null
    // and is indexed by the bare channel, unlike values.
    if ((flags & APPLY_SPEED) && !safety && previous && limit->speed)
        v = speed_limit(v, previous[channel], limit->speed);
    // min is stored as a positive magnitude: 150 allows values down to -15000.
    if (flags & APPLY_LIMITS) return std::clamp<s32>(v, -limit->min * 100, limit->max * 100);
    return MIXER_Saturate16(v);
}

// opts matters only for channel sources; the others come straight from raw.
s32 MIXER_GetSourceVal(int idx, u32 opts) {
    if (idx < 0 || idx >= NUM_SOURCES) return 0;
    if (idx >= SRC_CHANNEL_FIRST && idx < SRC_PPM_FIRST)
        return MIXER_GetChannel(static_cast<unsigned>(idx - SRC_CHANNEL_FIRST), opts);
    return raw[idx];
}

// On means above the lowest 5 % of the range, so a centred source reads on with or without
// SRC_INVERT. Inverted, 8999 is still on and 9000 is off. Source 0 is off even when inverted.
int MIXER_SourceAsBoolean(unsigned src) {
    const unsigned idx = src & SRC_INDEX_MASK;
    if (idx == 0) return 0;
    const s32 v = MIXER_GetSourceVal(static_cast<int>(idx), APPLY_SAFETY);
    return ((src & SRC_INVERT) ? -v : v) >= -8999;
}

s32* MIXER_GetInputs(void) { return raw; }

// The cache entry moves only when a change is reported, so slow drift adds up: with threshold 100,
// two steps of 60 are reported at the second. The cache must have an entry at index NUM_INPUTS.
int MIXER_GetCachedInputs(s32* cache, unsigned threshold) {
    int changed = 0;
    for (int i = INP_AILERON; i <= NUM_INPUTS; i++) {
        const s32 diff = raw[i] - cache[i];
        if (static_cast<u32>(diff < 0 ? -diff : diff) > threshold) {
            cache[i] = raw[i];
            changed = 1;
        }
    }
    return changed;
}

namespace {
constexpr const char* kDefaultFormat = "%3d%%";

// A format from the model file is printed with one s32: it must hold exactly
// one integer conversion ('0' fill and a width of up to 3 digits allowed)
// besides any "%%".
bool one_int_conversion(const char* f) {
    int conversions = 0;
    for (; *f; ++f) {
        if (*f != '%') continue;
        if (*++f == '%') continue;
        if (*f == '0') ++f;
        for (int digits = 0; *f >= '0' && *f <= '9'; ++f)
            if (++digits > 3) return false;
        // A lone "%" at the end also fails here, before the loop could step past the terminator.
        if (*f != 'd' && *f != 'u' && *f != 'x' && *f != 'X') return false;
        ++conversions;
    }
    return conversions == 1;
}
}  // namespace

s32 MIXER_GetChannelDisplayScale(unsigned channel) {
    const s32 scale = channel < NUM_OUT_CHANNELS ? Model.limits[channel].displayscale : 100;
    return scale ? scale : 100;
}

// The result may point into Model, so it changes with the model. An empty format has no conversion
// and gives the default.
const char* MIXER_GetChannelDisplayFormat(unsigned channel) {
    if (channel >= NUM_OUT_CHANNELS) return kDefaultFormat;
    const char* f = Model.limits[channel].displayformat;
    return one_int_conversion(f) ? f : kDefaultFormat;
}

struct Limit* MIXER_GetLimit(int ch) {
    return ch >= 0 && ch < NUM_OUT_CHANNELS ? &Model.limits[ch] : nullptr;
}

// Sets only these six fields; flags, speed, subtrim and the safety settings keep what they held.
void MIXER_SetDefaultLimit(struct Limit* limit) {
    limit->max = 150;
    limit->min = 150;
    limit->servoscale = 100;
    limit->servoscale_neg = 0;
    limit->displayscale = 100;
    strcpy(limit->displayformat, "%3d%%");
}

u8 MIXER_GetTemplate(int ch) {
    return ch >= 0 && ch < NUM_DESTINATIONS ? Model.templates[ch] : u8{MIXERTEMPLATE_NONE};
}

void MIXER_SetTemplate(int ch, u8 value) {
    if (ch >= 0 && ch < NUM_DESTINATIONS) Model.templates[ch] = value;
}

const char* MIXER_TemplateName(unsigned template_type) {
    // Order follows the template enum; a new enumerator without a string here would yield a null
    // name.
    static const char* const names[MIXERTEMPLATE_LAST] = {
        "None", "Simple", "Expo&DR", "Complex", "Cyclic1", "Cyclic2", "Cyclic3",
    };
    return template_type < MIXERTEMPLATE_LAST ? names[template_type] : "Unknown";
}

const char* MIXER_SwashType(unsigned swash_type) {
    static const char* const names[SWASH_TYPE_LAST] = {"None", "120", "120X", "140", "90"};
    return swash_type < SWASH_TYPE_LAST ? names[swash_type] : "";
}
