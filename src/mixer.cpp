// One mixer pass: inputs and trainer, the mixer lines, the swash mix and the
// limits into Channels; and the list rewrites the editors and the loader make.
#include "mixer.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "curves.h"
#include "inputs.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/ppmin.h"

s32 Channels[NUM_OUT_CHANNELS];
s32 raw[NUM_SOURCES];
u32 mixer_period;
u32 prev_calcchannels_ms;

namespace {

bool trainer_on(PPMInMode mode) {
    return Model.ppmin_mode == mode && MIXER_SourceIsOn(raw, Model.train_sw);
}

// First trainer channel that replaces `target` (an output channel in
// TRAIN1, an input in TRAIN2), or -1.
int ppm_mapping(int target) {
    for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++)
        if (Model.ppm_map[k] == target) return k;
    return -1;
}

// Physical input j drives logical input MIXER_MapChannel(j) (the mapping is
// its own inverse). In TRAIN2 the trainer replaces mapped inputs, which hold
// their value while the signal is lost; the switch counts as the last pass
// read it, the same for every input.
void read_inputs(void) {
    const bool train2 = trainer_on(PPM_IN_TRAIN2);
    for (int j = INP_AILERON; j <= NUM_INPUTS; j++) {
        const int i = j <= NUM_STICKS ? static_cast<int>(MIXER_MapChannel(static_cast<unsigned>(j))) : j;
        if (!train2 || ppm_mapping(i) < 0) raw[i] = CHAN_ReadInput(j);
    }
    if (train2 && ppmSync) {
        for (int k = MAX_PPM_IN_CHANNELS - 1; k >= 0; k--) {  // the first mapping wins
            const int i = Model.ppm_map[k];
            if (i >= INP_AILERON && i <= NUM_INPUTS) raw[i] = ppmChannels[k];
        }
    }
    if (Model.ppmin_mode == PPM_IN_SOURCE && ppmSync) {
        const int n = Model.num_ppmin_channels < MAX_PPM_IN_CHANNELS ? Model.num_ppmin_channels
                                                                     : MAX_PPM_IN_CHANNELS;
        for (int l = 0; l < n; l++) raw[SRC_PPM_FIRST + l] = ppmChannels[l];
    }
}

// Slew limit on the destination: a delay of d / 100 % lets it move 100 % in
// d / 100 x 50 ms from where the last pass left it.
s32 delay(s32 c, s32 d, s32 from) {
    const u32 span = static_cast<u32>(std::abs(d / 100)) * 50;
    const s32 rate = span ? static_cast<s32>((mixer_period * 10000) / span) : 0;
    return std::clamp(c, from - rate, from + rate);
}

s32 combine(u8 mux, s32 c, s32 d, s32 orig) {
    switch (mux) {
        case MUX_MULTIPLY: return c * d / 10000;
        case MUX_ADD: return c + d;
        case MUX_MAX: return c > d ? c : d;
        case MUX_MIN: return c < d ? c : d;
        case MUX_DELAY: return delay(c, d, orig);
        default: return d;
    }
}

// Cyclic 1..3 from virtual channels 1..3 (aileron, elevator, collective).
void swash_mix(s32 cyclic[3]) {
    s32 a = raw[SRC_VIRT_FIRST], e = raw[SRC_VIRT_FIRST + 1], c = raw[SRC_VIRT_FIRST + 2];
    if (Model.swash_type == SWASH_TYPE_NONE || Model.swash_type >= SWASH_TYPE_LAST) {
        cyclic[0] = a, cyclic[1] = e, cyclic[2] = c;
        return;
    }
    if (Model.swash_invert & SWASH_INV_ELEVATOR) e = -e;
    if (Model.swash_invert & SWASH_INV_AILERON) a = -a;
    if (Model.swash_invert & SWASH_INV_COLLECTIVE) c = -c;
    const s32 A = a * Model.swashmix[0] / 100;
    const s32 E = e * Model.swashmix[1] / 100;
    const s32 C = c * Model.swashmix[2] / 100;
    switch (Model.swash_type) {
        case SWASH_TYPE_120:
            cyclic[0] = C - E, cyclic[1] = C + E / 2 + A, cyclic[2] = C + E / 2 - A;
            break;
        case SWASH_TYPE_120X:
            cyclic[0] = C - A, cyclic[1] = C + A / 2 + E, cyclic[2] = C + A / 2 - E;
            break;
        case SWASH_TYPE_140:
            cyclic[0] = C - E, cyclic[1] = C + E + A, cyclic[2] = C + E - A;
            break;
        default:  // 90
            cyclic[0] = C - E, cyclic[1] = C + A, cyclic[2] = C - A;
            break;
    }
}

void apply_cyclic(void) {
    s32 cyclic[3];
    swash_mix(cyclic);
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        const u8 t = Model.templates[c];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3)
            raw[SRC_CHANNEL_FIRST + c] = cyclic[t - MIXERTEMPLATE_CYC1];
    }
}

// Lines of a destination with template None or a cyclic template, and of
// no destination at all, have no place in the list.
bool line_allowed(const Mixer& m) {
    if (m.dest >= NUM_DESTINATIONS) return false;
    const u8 t = Model.templates[m.dest];
    return t != MIXERTEMPLATE_NONE && !(t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3);
}

bool line_used(const Mixer& m) { return (m.src & SRC_INDEX_MASK) != 0; }

int compact_mixers(void) {
    int kept = 0;
    for (int i = 0; i < NUM_MIXERS; i++) {
        const Mixer& m = Model.mixers[i];
        if (!line_used(m) || !line_allowed(m)) continue;
        if (kept != i) Model.mixers[kept] = m;
        kept++;
    }
    memset(&Model.mixers[kept], 0, sizeof(Mixer) * static_cast<unsigned>(NUM_MIXERS - kept));
    return kept;
}

// In place by following cycles, so no second copy of the list is needed.
// An order that is not a permutation cannot make it loop.
void reorder(Mixer* mixers, const u8* neworder, unsigned count) {
    if (count > NUM_MIXERS) count = NUM_MIXERS;
    u8 done[(NUM_MIXERS + 7) / 8] = {};
    auto is_done = [&](unsigned i) { return done[i / 8] & (1u << (i % 8)); };
    for (unsigned start = 0; start < count; start++) {
        if (is_done(start)) continue;
        const Mixer first = mixers[start];
        unsigned j = start;
        for (;;) {
            done[j / 8] |= static_cast<u8>(1u << (j % 8));
            const unsigned k = neworder[j];
            if (k == start || k >= count || is_done(k)) {
                mixers[j] = first;
                break;
            }
            mixers[j] = mixers[k];
            j = k;
        }
    }
}

// Groups the lines by destination, outputs before virtual channels.
void sort_by_destination(int used) {
    u8 order[NUM_MIXERS];
    int n = 0;
    for (int dest = 0; dest < NUM_DESTINATIONS; dest++)
        for (int i = 0; i < used; i++)
            if (Model.mixers[i].dest == dest) order[n++] = static_cast<u8>(i);
    reorder(Model.mixers, order, static_cast<unsigned>(n));
}

void apply_mixer(Mixer* mixer, s32* values, const s32* orig, const s32* trims) {
    if (mixer->dest >= NUM_DESTINATIONS) return;
    if ((mixer->sw & SRC_INDEX_MASK) && !MIXER_SourceIsOn(values, mixer->sw)) return;
    const s32 v = CURVE_Evaluate(MIXER_SourceValue(values, mixer->src), &mixer->curve);
    const s32 d = v * mixer->scalar / 100 + mixer->offset * 100;
    const u8 mux = mixer->flags & MIXER_MUX_MASK;
    if (mux == MUX_DELAY && d == 0) return;
    s32& dest = values[SRC_CHANNEL_FIRST + mixer->dest];
    s32 c = combine(mux, dest, d, orig[mixer->dest]);
    if (mixer->flags & MIXER_APPLY_TRIM) c += MIXER_SourceValue(trims, mixer->src);  // inverted: minus
    dest = MIXER_Saturate16(c);
}

// Lines in list order, each destination starting from its last value.
void eval_mixers(s32* values, const s32* trims) {
    s32 orig[NUM_DESTINATIONS];
    memcpy(orig, &values[SRC_CHANNEL_FIRST], sizeof(orig));
    for (Mixer& m : Model.mixers) {
        if (!line_used(m)) break;
        apply_mixer(&m, values, orig, trims);
    }
}

s32 channel_output(unsigned channel, unsigned flags, s32 trim) {
    if (channel >= NUM_OUT_CHANNELS) return apply_limits(channel, nullptr, raw, nullptr, flags, trim);
    const int k = trainer_on(PPM_IN_TRAIN1) ? ppm_mapping(static_cast<int>(channel)) : -1;
    if (k >= 0) return ppmSync ? ppmChannels[k] : Channels[channel];
    return apply_limits(channel, &Model.limits[channel], raw, Channels, flags, trim);
}

class MixerHold {
  public:
    MixerHold() { CLOCK_HoldMixer(1); }
    ~MixerHold() { CLOCK_HoldMixer(0); }
    MixerHold(const MixerHold&) = delete;
    MixerHold& operator=(const MixerHold&) = delete;
};

}  // namespace

void MIXER_Init(void) {
    memset(Channels, 0, sizeof(Channels));
    memset(raw, 0, sizeof(raw));
}

void MIXER_CalcChannels(void) {
    const u32 now = CLOCK_getms();
    mixer_period = now - prev_calcchannels_ms;
    prev_calcchannels_ms = now;
    read_inputs();
    s32 trims[NUM_SOURCES];
    MIXER_GetTrimsBySource(trims);
    eval_mixers(raw, trims);
    apply_cyclic();
    for (unsigned c = 0; c < NUM_OUT_CHANNELS; c++)
        Channels[c] = channel_output(c, APPLY_ALL, trims[SRC_CHANNEL_FIRST + c]);
}

s32 MIXER_GetChannel(unsigned channel, unsigned flags) {
    if (channel >= NUM_DESTINATIONS) return 0;
    return channel_output(channel, flags, get_trim(SRC_CHANNEL_FIRST + channel));
}

int MIXER_SetMixers(struct Mixer* mixers, int count) {
    MixerHold hold;
    if (count > 0) {
        const u8 d = mixers[0].dest;
        int others = 0;
        for (const Mixer& m : Model.mixers)
            if (line_used(m) && m.dest != d) others++;
        if (others + count > NUM_MIXERS) return 0;
        for (Mixer& m : Model.mixers)
            if (m.dest == d) m.src = 0;
    }
    int used = compact_mixers();
    for (int i = 0; i < count && used < NUM_MIXERS; i++) {
        Mixer m = mixers[i];
        if (!line_used(m)) {
            if (CURVE_TYPE(&m.curve) != CURVE_FIXED) continue;
            m.src = 1;
        }
        if (!line_allowed(m)) continue;
        if (Model.templates[m.dest] != MIXERTEMPLATE_COMPLEX) m.flags |= MIXER_APPLY_TRIM;
        Model.mixers[used++] = m;
    }
    sort_by_destination(used);
    return 1;
}

void MIXER_ReorderMixers(struct Mixer* mixers, const u8* neworder, unsigned count) {
    MixerHold hold;
    reorder(mixers, neworder, count);
}

struct Mixer* MIXER_GetAllMixers(void) { return Model.mixers; }

int MIXER_GetMixers(int ch, struct Mixer* mixers, int count) {
    int n = 0;
    for (const Mixer& m : Model.mixers) {
        if (n >= count) break;
        if (line_used(m) && m.dest == ch) mixers[n++] = m;
    }
    return n;
}

void MIXER_InitMixer(struct Mixer* mixer, unsigned ch) {
    mixer->src = static_cast<u8>(ch + 1);
    mixer->dest = static_cast<u8>(ch);
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->sw = 0;
    mixer->curve.type = static_cast<u8>((mixer->curve.type & CURVE_SMOOTH) | CURVE_EXPO);
    memset(mixer->curve.points, 0, sizeof(mixer->curve.points));
}
