// The model record (stored in models/model<n>.ini). One global instance, the
// model in use; its CRC-32 over the whole record decides when it is saved, so
// it is cleared as a whole and holds only fixed-width fields and byte enums.
#pragma once
#include <type_traits>

#include "common.h"
#include "protocol/protocols.h"

constexpr int NUM_MIXERS = 104;
constexpr int NUM_OUT_CHANNELS = 16;
constexpr int NUM_VIRT_CHANNELS = 10;
constexpr int NUM_DESTINATIONS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS;
constexpr int NUM_TRIMS = 6;
constexpr int NUM_TRIM_POSITIONS = 6;
constexpr int NUM_TIMERS = 4;
constexpr int NUM_TELEM_ALARMS = 6;
constexpr int MAX_PPM_IN_CHANNELS = 8;
constexpr int NUM_PROTO_OPTS = 8;
constexpr int NUM_SOURCES = 60;  // source indices 0..59, 0 = none
constexpr int NUM_ELEMS = 27;
constexpr int NUM_QUICKPAGES = 4;
constexpr int CURVE_MAX_POINTS = 13;
constexpr int MODEL_NAME_LEN = 24;
constexpr int VIRT_NAME_LEN = 10;
constexpr int DISPLAY_FORMAT_LEN = 16;
constexpr int DATALOG_SOURCE_BYTES = 13;

enum ModelType : u8 { MODELTYPE_HELI = 0, MODELTYPE_PLANE = 1, MODELTYPE_MULTI = 2 };

enum Radio : u8 {
    CYRF6936 = 0,
    A7105 = 1,
    CC2500 = 2,
    NRF24L01 = 3,
    MULTIMOD = 4,
    R9M = 5,
    TX_MODULE_LAST = 6,
};

enum TxPower : u8 {
    TXPOWER_100uW = 0,
    TXPOWER_300uW,
    TXPOWER_1mW,
    TXPOWER_3mW,
    TXPOWER_10mW,
    TXPOWER_30mW,
    TXPOWER_100mW,
    TXPOWER_150mW,
    TXPOWER_LAST,
};

enum SwashType : u8 {
    SWASH_TYPE_NONE = 0,
    SWASH_TYPE_120 = 1,
    SWASH_TYPE_120X = 2,
    SWASH_TYPE_140 = 3,
    SWASH_TYPE_90 = 4,
    SWASH_TYPE_LAST = 5,
};

// Bits of Model.swash_invert.
enum : u8 { SWASH_INV_ELEVATOR = 1, SWASH_INV_AILERON = 2, SWASH_INV_COLLECTIVE = 4 };

enum MixerMode : u8 { MIXER_ADVANCED = 1, MIXER_STANDARD = 2 };

enum PPMInMode : u8 {
    PPM_IN_OFF = 0,
    PPM_IN_TRAIN1 = 1,
    PPM_IN_TRAIN2 = 2,
    PPM_IN_SOURCE = 3,
};

enum TemplateType : u8 {
    MIXERTEMPLATE_NONE = 0,
    MIXERTEMPLATE_SIMPLE = 1,
    MIXERTEMPLATE_EXPO_DR = 2,
    MIXERTEMPLATE_COMPLEX = 3,
    MIXERTEMPLATE_CYC1 = 4,
    MIXERTEMPLATE_CYC2 = 5,
    MIXERTEMPLATE_CYC3 = 6,
    MIXERTEMPLATE_LAST = 7,
};

enum CurveType : u8 {
    CURVE_NONE = 0,
    CURVE_FIXED = 1,
    CURVE_MIN_MAX = 2,
    CURVE_ZERO_MAX = 3,
    CURVE_GT_ZERO = 4,
    CURVE_LT_ZERO = 5,
    CURVE_ABSVAL = 6,
    CURVE_EXPO = 7,
    CURVE_DEADBAND = 8,
    CURVE_3POINT = 9,
    CURVE_5POINT = 10,
    CURVE_7POINT = 11,
    CURVE_9POINT = 12,
    CURVE_11POINT = 13,
    CURVE_13POINT = 14,
    CURVE_LAST = 15,
};

// Curve.type: bits 0..6 the CurveType, bit 7 smoothing.
constexpr u8 CURVE_TYPE_MASK = 0x7f;
constexpr u8 CURVE_SMOOTH = 0x80;

enum MuxType : u8 {
    MUX_REPLACE = 0,
    MUX_MULTIPLY = 1,
    MUX_ADD = 2,
    MUX_MAX = 3,
    MUX_MIN = 4,
    MUX_DELAY = 5,
    MUX_LAST = 6,
};

// Mixer.flags: bits 0..3 the MuxType, bit 4 apply the source's trim.
constexpr u8 MIXER_MUX_MASK = 0x0f;
constexpr u8 MIXER_APPLY_TRIM = 0x10;

enum LimitFlags : u8 { CH_REVERSE = 1, CH_FAILSAFE_EN = 2 };

// Trim.step beyond the plain step sizes 1..190 makes the trim a switch.
enum TrimType : u8 {
    TRIM_MAX_VALUE = 190,
    TRIM_ONOFF = 191,
    TRIM_TOGGLE = 192,
    TRIM_MOMENTARY = 193,
    TRIM_3POS = 194,
};
constexpr int TRIM_SWITCH_TYPES = 4;

enum TimerType : u8 {
    TIMER_STOPWATCH = 0,
    TIMER_STOPWATCH_PROP = 1,
    TIMER_COUNTDOWN = 2,
    TIMER_COUNTDOWN_PROP = 3,
    TIMER_PERMANENT = 4,
    TIMER_LAST = 5,
};

struct Curve {
    u8 type;
    s8 points[CURVE_MAX_POINTS];
};

struct Mixer {
    struct Curve curve;
    u8 src;   // source number with inversion bit; index 0 = free slot
    u8 dest;  // 0..15 output channels, 16..25 virtual channels
    u8 sw;    // gating source; 0 = always on
    s8 scalar;
    s8 offset;
    u8 flags;
};

struct Limit {
    s16 safetyval;
    u8 flags;  // LimitFlags
    u8 safetysw;
    u8 max;
    u8 min;  // magnitude of the negative end point
    u8 servoscale;
    u8 servoscale_neg;  // 0 = use servoscale
    s8 failsafe;
    u8 speed;
    s16 subtrim;  // tenths of a percent
    s16 displayscale;
    char displayformat[DISPLAY_FORMAT_LEN];
};

struct Trim {
    u8 src;  // sticks 1..4 numbered as in stick mode 1
    u8 pos;  // button numbers
    u8 neg;
    u8 step;  // 1..190 step size, or a TrimType
    u8 sw;    // position 0 of the switch selecting value[]; 0 = one position
    s8 value[NUM_TRIM_POSITIONS];
};

struct Timer {
    u8 src;
    u8 resetsrc;
    u16 timer;  // countdown start, seconds
    u32 val;    // permanent timer, milliseconds
    TimerType type;
};

struct TelemetryAlarm {
    u8 src;
    u8 threshold;
    u8 above;
    u8 state;
    s32 value;
    s32 mute_value;
    u32 alarm_time;
    u32 limit_threshold_time;
};

// One main-page element. blob, little-endian: bits 0..8 x, 9..17 y,
// 18..21 the element type. x = y = 0 marks a free slot.
struct elem {
    u8 blob[3];
    u8 src;
    u8 extra[3];
};

struct PageCfg2 {
    struct elem elem[NUM_ELEMS];
    u8 quickpage[NUM_QUICKPAGES];
};

struct datalog {
    u8 enable;  // source switching the log on
    u8 rate;
    u8 source[DATALOG_SOURCE_BYTES];  // bit i of byte i / 8 selects item i
};

struct Model {
    u32 fixed_id;
    ModelType type;
    u8 protocol;  // Protocols
    s16 proto_opts[NUM_PROTO_OPTS];
    u8 num_channels;
    u8 num_ppmin_channels;
    u16 ppmin_centerpw;
    u16 ppmin_deltapw;
    u8 train_sw;
    Radio radio;
    TxPower tx_power;
    SwashType swash_type;
    u8 swash_invert;
    u8 swashmix[3];  // aileron, elevator, collective, percent
    char name[MODEL_NAME_LEN];
    char icon[MODEL_NAME_LEN];
    char virtname[NUM_VIRT_CHANNELS][VIRT_NAME_LEN];
    u8 templates[NUM_DESTINATIONS];  // TemplateType
    u8 safety[NUM_SOURCES];
    MixerMode mixer_mode;
    s8 ppm_map[MAX_PPM_IN_CHANNELS];
    PPMInMode ppmin_mode;
    u8 videosrc;
    u8 videoch;
    s8 video_contrast;
    s8 video_brightness;
    struct TelemetryAlarm alarms[NUM_TELEM_ALARMS];
    struct Trim trims[NUM_TRIMS];
    struct Mixer mixers[NUM_MIXERS];
    struct Limit limits[NUM_OUT_CHANNELS];
    struct Timer timer[NUM_TIMERS];
    struct PageCfg2 pagecfg2;
    struct datalog datalog;
};

// The same layout on the part and on the host keeps the CRC-32 of a record
// and the sizes the pages and the file code assume.
static_assert(sizeof(Curve) == 14);
static_assert(sizeof(Mixer) == 20);
static_assert(sizeof(Limit) == 30);
static_assert(sizeof(Trim) == 11);
static_assert(sizeof(Timer) == 12);
static_assert(sizeof(TelemetryAlarm) == 20);
static_assert(sizeof(elem) == 7);
static_assert(sizeof(PageCfg2) == 193);
static_assert(sizeof(datalog) == 15);
static_assert(sizeof(ModelType) == 1 && sizeof(Radio) == 1 && sizeof(TxPower) == 1 &&
              sizeof(SwashType) == 1 && sizeof(MixerMode) == 1 && sizeof(PPMInMode) == 1 &&
              sizeof(TimerType) == 1);
static_assert(alignof(Model) == 4);
static_assert(std::is_trivially_copyable_v<Model> && std::is_standard_layout_v<Model>,
              "cleared and CRC-compared as plain bytes");

extern struct Model Model;

// Model 0 is models/default.ini, model n models/model<n>.ini.
u8 CONFIG_GetCurrentModel(void);
u8 CONFIG_ReadModel(u8 model_num);
// 1 when written. 0 when the file (which must already exist) is missing, when
// the whole model does not fit the file's room (the file is left as it was)
// or when the flash refused a write.
u8 CONFIG_WriteModel(u8 model_num);
u8 CONFIG_IsModelChanged(void);
// Writes the current model when its CRC-32 changed since the last load or
// save; 1 when there was nothing to save, else CONFIG_WriteModel's answer.
u8 CONFIG_SaveModelIfNeeded(void);
// The defaults (model 0) under the current model's number, not yet saved.
void CONFIG_ResetModel(void);
// template/<filename> over a partly cleared record; 0 on a missing file or a
// failed line.
u8 CONFIG_ReadTemplate(const char* filename);
// Replaces the layout by the one in filename; 1 when every line was accepted.
u8 CONFIG_ReadLayout(const char* filename);
const char* CONFIG_GetIcon(ModelType type);
const char* CONFIG_GetCurrentIcon(void);
void CONFIG_ParseIconName(char* dest, const char* value);
ModelType CONFIG_ParseModelType(const char* value);
// Full: the whole record; partial (templates): mixers, templates, trims and
// swash type. Both then set the defaults.
void clear_model(u8 full);
