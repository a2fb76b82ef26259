// The texts a model file uses for its values, and the rules by which the
// reader matches and converts them.
#pragma once
#include "common.h"
#include "config/model.h"

// Case ignored.
bool str_ieq(const char* a, const char* b);
bool str_istarts(const char* s, const char* prefix);
// Letters match regardless of case (a byte above 0x60 equals the byte 32
// below it) and a space equals an underscore.
bool str_loose_eq(const char* a, const char* b);

// Index of the first entry equal to value (loose or case-ignoring), or -1.
int text_index(const char* const* table, int count, const char* value, bool loose);
template <int N>
int text_index(const char* const (&table)[N], const char* value, bool loose) {
    return text_index(table, N, value, loose);
}

extern const char* const MODELTYPE_NAMES[3];
extern const char* const MIXERMODE_NAMES[3];  // by MixerMode; entry 0 unused
extern const char* const MUXTYPE_NAMES[MUX_LAST];
extern const char* const CURVETYPE_NAMES[CURVE_LAST];
extern const char* const TEMPLATE_NAMES[MIXERTEMPLATE_LAST];
extern const char* const PPMIN_MODE_NAMES[4];
extern const char* const SAFETY_NAMES[4];
extern const char* const SWASH_NAMES[SWASH_TYPE_LAST];
extern const char* const STICK_NAMES[4];  // trim sources 1..4

// A value's text from one of the tables above; empty when out of range.
template <int N>
const char* text_at(const char* const (&table)[N], unsigned idx) {
    return idx < N ? table[idx] : "";
}

// Power levels of a radio (0 for radios without levels) and the text of one.
int radio_power_levels(unsigned radio);
const char* radio_tx_power_val(unsigned radio, unsigned power);

// Decimal integers separated by ',', each clamped to -127..127, up to count.
void parse_list(const char* value, s8* dest, int count);

// Source numbers from their names; 0 when nothing matches.
u8 parse_source(const char* value);
u8 parse_switch_pos(const char* value);

// Protocol option tables: per option its name, its value texts and a null.
// The option after opt, or null past the last one.
const char** option_next(const char** opt);
// A range (stored as its number) rather than a list (stored as the position
// of its text).
bool option_is_numeric(const char** opt);
// v limited to a numeric option's range.
s16 option_clamp(const char** opt, s64 v);
