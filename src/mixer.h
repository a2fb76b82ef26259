// The mixer engine: inputs, mixer lines, swash mix and limits into the
// output channels; the mixer-line list; trims.
#pragma once
#include "common.h"
#include "config/model.h"
#include "inputs.h"

// Which limit steps to apply.
enum LimitMask : u8 {
    APPLY_REVERSE = 1,
    APPLY_LIMITS = 2,
    APPLY_SAFETY = 4,
    APPLY_SUBTRIM = 8,
    APPLY_SCALAR = 16,
    APPLY_SPEED = 128,
    APPLY_ALL = 255,
};

extern s32 Channels[NUM_OUT_CHANNELS];  // final outputs, what protocols send
extern s32 raw[NUM_SOURCES];            // per-source values of the last pass
extern u32 mixer_period;                // ms between the last two passes
extern u32 prev_calcchannels_ms;

// Source number -> value in `values`, negated when inverted; 0 past the
// table. A source is on when that value is above 0 (never source 0).
inline s32 MIXER_SourceValue(const s32* values, unsigned src) {
    const unsigned idx = src & SRC_INDEX_MASK;
    if (idx >= NUM_SOURCES) return 0;
    return (src & SRC_INVERT) ? -values[idx] : values[idx];
}
inline bool MIXER_SourceIsOn(const s32* values, unsigned src) {
    return (src & SRC_INDEX_MASK) && MIXER_SourceValue(values, src) > 0;
}
constexpr s32 MIXER_Saturate16(s32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Evaluation.
void MIXER_Init(void);
void MIXER_CalcChannels(void);
s32 MIXER_GetChannel(unsigned channel, unsigned flags);
s32 MIXER_ApplyLimits(unsigned channel, struct Limit* limit, s32* values, s32* previous,
                      unsigned flags);
s32 MIXER_GetSourceVal(int idx, u32 opts);
int MIXER_SourceAsBoolean(unsigned src);
s32* MIXER_GetInputs(void);
// cache is indexed like raw (at least 26 entries); 1 when an input moved.
int MIXER_GetCachedInputs(s32* cache, unsigned threshold);
s32 MIXER_GetChannelDisplayScale(unsigned channel);
const char* MIXER_GetChannelDisplayFormat(unsigned channel);

// The mixer-line list and the per-channel records.
struct Mixer* MIXER_GetAllMixers(void);
struct Limit* MIXER_GetLimit(int ch);
int MIXER_GetMixers(int ch, struct Mixer* mixers, int count);
int MIXER_SetMixers(struct Mixer* mixers, int count);
void MIXER_ReorderMixers(struct Mixer* mixers, const u8* neworder, unsigned count);
void MIXER_InitMixer(struct Mixer* mixer, unsigned ch);
u8 MIXER_GetTemplate(int ch);
void MIXER_SetTemplate(int ch, u8 value);
const char* MIXER_TemplateName(unsigned template_type);
const char* MIXER_SwashType(unsigned swash_type);
void MIXER_SetDefaultLimit(struct Limit* limit);

// The limit steps with the channel's trim already looked up (a pass looks
// every trim up once, in MIXER_GetTrimsBySource).
s32 apply_limits(unsigned channel, struct Limit* limit, s32* values, s32* previous, unsigned flags,
                 s32 trim);

// Trims.
struct Trim* MIXER_GetAllTrims(void);
s8* MIXER_GetTrim(unsigned i);
s32 MIXER_GetTrimValue(int i);
s32 get_trim(unsigned src);
// get_trim for every source index at once: trims[NUM_SOURCES].
void MIXER_GetTrimsBySource(s32* trims);
unsigned MIXER_SourceHasTrim(unsigned src);
void MIXER_RegisterTrimButtons(void);
unsigned MIXER_UpdateTrim(u32 buttons, unsigned flags, void* data);
