// Value texts of the model file and the conversions of its reader.
#include "config/model_names.h"

#include "config/ini.h"
#include "inputs.h"
#include "misc/misc.h"

// Maps the words of a model file to stored numbers and back. In the tables a text's position is
// the stored value, so their order has to follow the enums in model.h. Matching is either
// case-blind or loose, and source names are looked up among the live input names first, then the
// stick names, then the aliases. The option functions walk a protocol's null-separated option
// table and decide whether an option is a range or a list of texts.
const char* const MODELTYPE_NAMES[3] = {"heli", "plane", "multi"};
// MixerMode starts at 1, so entry 0 only fills the gap; an empty value matches it, which callers
// must rule out.
const char* const MIXERMODE_NAMES[3] = {"", "Advanced", "Standard"};
const char* const MUXTYPE_NAMES[MUX_LAST] = {"replace", "multiply", "add", "max", "min", "delay"};
const char* const CURVETYPE_NAMES[CURVE_LAST] = {
    "none",  "fixed",   "min/max", "zero/max", "greater-than-0", "less-than-0", "absval", "expo",
    "deadband", "3point", "5point", "7point", "9point", "11point", "13point"};
const char* const TEMPLATE_NAMES[MIXERTEMPLATE_LAST] = {"none",    "simple",  "expo_dr", "complex",
                                                        "cyclic1", "cyclic2", "cyclic3"};
const char* const PPMIN_MODE_NAMES[4] = {"none", "channel", "stick", "extend"};
const char* const SAFETY_NAMES[4] = {"none", "min", "zero", "max"};
const char* const SWASH_NAMES[SWASH_TYPE_LAST] = {"None", "120", "120X", "140", "90"};
const char* const STICK_NAMES[4] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

namespace {
constexpr const char* kPowerUW[] = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW"};
constexpr const char* kPowerNrf[] = {"1mW", "6mW", "25mW", "100mW"};
constexpr const char* kPowerR9m[] = {"10/25mW", "100/25mW", "500/500", "Auto/200"};

u8 upper(u8 c) { return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 32) : c; }
u8 loose(u8 c) {
    if (c > 0x60) c = static_cast<u8>(c - 32);
    return c == ' ' ? '_' : c;
}

template <typename Fold>
bool equal_folded(const char* a, const char* b, Fold fold) {
    for (; *a && *b; ++a, ++b)
        if (fold(static_cast<u8>(*a)) != fold(static_cast<u8>(*b))) return false;
    return *a == *b;
}

const char* const* power_table(unsigned radio) {
    switch (radio) {
    case NRF24L01: return kPowerNrf;
    case R9M: return kPowerR9m;
    default: return kPowerUW;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool str_ieq(const char* a, const char* b) { return equal_folded(a, b, upper); }
bool str_loose_eq(const char* a, const char* b) { return equal_folded(a, b, loose); }

bool str_istarts(const char* s, const char* prefix) {
    // A shorter s stops here too, as its null differs from the prefix character.
    for (; *prefix; ++s, ++prefix)
        if (upper(static_cast<u8>(*s)) != upper(static_cast<u8>(*prefix))) return false;
    return true;
}

int text_index(const char* const* table, int count, const char* value, bool loose_match) {
    for (int i = 0; i < count; ++i)
        if (loose_match ? str_loose_eq(table[i], value) : str_ieq(table[i], value)) return i;
    return -1;
}

int radio_power_levels(unsigned radio) {
    switch (radio) {
    case CYRF6936:
    case CC2500:
    case MULTIMOD: return 8;
    // Shares the eight-entry table but stops at 100mW, its seventh entry. Each count must stay
    // within the radio's table.
    case A7105: return 7;
    case NRF24L01:
    case R9M: return 4;
    default: return 0;
    }
}

const char* radio_tx_power_val(unsigned radio, unsigned power) {
    const int levels = radio_power_levels(radio);
    if (!levels) return "";
    // Too high a power gives the top level: 7 on NRF24L01 reads "100mW".
    return power_table(radio)[power < static_cast<unsigned>(levels) ? power : levels - 1];
}

// Stops at the first entry that is no integer and leaves the rest of dest alone: "10,-200,x" sets
// 10 and -127, and the third entry keeps its value.
void parse_list(const char* value, s8* dest, int count) {
    const char* p = value;
    for (int i = 0; i < count; ++i) {
        if (!is_digit(*p) && !(*p == '-' && is_digit(p[1]))) return;
        dest[i] = static_cast<s8>(ini_limit(ini_atoi(p), -127, 127));
        if (*p == '-') ++p;
        while (is_digit(*p)) ++p;
        if (*p++ != ',') return;
    }
}

// Bit 7 of the result marks a leading '!'. When no live input name matches first, "!LEFT_V" is
// stick index 1, so 2 with bit 7 set: 0x82. The name of source 0 after '!' gives 0x80, so a caller
// that tests for none has to mask with 0x7f.
u8 parse_source(const char* value) {
    u8 inv = 0;
    if (*value == '!') {
        inv = 0x80;
        ++value;
    }
    char name[24];
    for (unsigned i = 0; i < NUM_SOURCES; ++i)
        if (str_loose_eq(INPUT_SourceNameReal(name, i), value)) return static_cast<u8>(i | inv);
    const int stick = text_index(STICK_NAMES, value, true);
    if (stick >= 0) return static_cast<u8>((stick + 1) | inv);
    unsigned src;
    for (unsigned i = 0; const char* alias = INPUT_MapSourceName(i, &src); ++i)
        if (str_loose_eq(alias, value)) return static_cast<u8>(src | inv);
    return 0;
}

// The writer names a switch by its first position without the number
// ("HOLD"); a position may also be named in full ("HOLD1").
u8 parse_switch_pos(const char* value) {
    char name[24];
    // The lowest source wins, so a bare switch name gives its first position.
    for (unsigned i = 0; i < NUM_SOURCES; ++i) {
        if (str_loose_eq(INPUT_SourceNameReal(name, i), value) ||
            str_loose_eq(INPUT_SourceNameAbbrevSwitchReal(name, i), value))
            return static_cast<u8>(i);
    }
    return 0;
}

const char** option_next(const char** opt) {
    // One null ends an option, and a second one right after it ends the table.
    while (*++opt) {}
    ++opt;
    return *opt ? opt : nullptr;
}

s16 option_clamp(const char** opt, s64 v) {
    const int a = exact_atoi(opt[1]);
    // The bounds may stand in either order: with "10" and "-10", 50 is stored as 10.
    const int b = exact_atoi(opt[2]);
    return ini_clamp<s16>(a < b ? ini_limit(v, a, b) : ini_limit(v, b, a));
}

bool option_is_numeric(const char** opt) {
    int count = 0;
    while (opt[count + 1]) ++count;
    if (count != 2 && count != 3) return false;
    const int lo = exact_atoi(opt[1]);
    const int hi = exact_atoi(opt[2]);
    // Bounds that both convert to 0 are taken as words, so the option is a list; "0" and "100"
    // make a range.
    if (!lo && !hi) return false;
    return count == 2 || exact_atoi(opt[3]) != 0;
}
