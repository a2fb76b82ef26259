/*
 * Reads INI text line by line and hands each name/value pair to a handler, along with the section
 * in force. ini_parse opens and closes the file; ini_parse_file loops over next_line, cleans each
 * line and sends it to parse_section or parse_pair. These cut the shared line buffer in place, so
 * the strings a handler receives last only for that call and must be copied to be kept. The number
 * and name helpers below serve the handlers.
 */
#include "config/ini.h"

#include "misc/misc.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char* lskip(char* s) {
    while (*s && is_space(*s)) ++s;
    return s;
}

enum LineResult { LINE_OK, LINE_FAILED, LINE_STOP };

LineResult parse_section(char* start, char* section, char* prev_name) {
    char* end = find_char_or_comment(start + 1, ']');
    // Without a closing bracket the old section stays in force, and the pairs that follow are
    // still delivered under it.
    if (*end != ']') return LINE_FAILED;
    *end = 0;
    strlcpy(section, start + 1, INI_MAX_NAME);
    prev_name[0] = 0;
    return LINE_OK;
}

LineResult parse_pair(char* start, const char* section, char* prev_name, ini_handler handler, void* user) {
    char* sep = find_char_or_comment(start, '=');
    // '=' has precedence over ':', so "a:b=c" gives the name "a:b" and the value "c".
    if (*sep != '=') sep = find_char_or_comment(start, ':');
    if (*sep != '=' && *sep != ':') return LINE_FAILED;
    *sep = 0;
    char* name = rstrip(start);
    char* value = lskip(sep + 1);
    // Only a ';' after whitespace inside the value starts a comment.
    char* comment = find_char_or_comment(value, 0);
    if (*comment) {
        *comment = 0;
        rstrip(value);
    }
    strlcpy(prev_name, name, INI_MAX_NAME);
    const int r = handler(user, section, name, value);
    if (r == 1) return LINE_OK;
    return r == -1 ? LINE_STOP : LINE_FAILED;
}

// One buffer of a line: cut is set when the line goes on past it (a full
// buffer without a newline at its end). The terminator lands in the last byte
// only when the buffer is full, so that byte is set first to tell.
bool read_part(char* line, tazu_FILE* file, bool* cut) {
    line[INI_MAX_LINE - 1] = '\n';
    if (!tazu_fgets(line, INI_MAX_LINE, file)) return false;
    *cut = !line[INI_MAX_LINE - 1] && line[INI_MAX_LINE - 2] != '\n';
    return true;
}

// The next line, after skipping what did not fit of the last one: the rest of
// an over-long line is never read as a line of its own.
bool next_line(char* line, tazu_FILE* file, bool* cut) {
    // The parts skipped here do not add to the line count, so reported numbers still match the
    // file.
    while (*cut) {
        CLOCK_ResetWatchdog();
        if (!read_part(line, file, cut)) return false;
    }
    return read_part(line, file, cut);
}

}  // namespace

char* rstrip(char* s) {
    char* p = s;
    while (*p) ++p;
    while (p > s && is_space(p[-1])) *--p = 0;
    return s;
}

// With c = 0 it looks only for a comment. The result is never null, so callers must test the
// character it points to; they also write through it, so their text must be writable.
char* find_char_or_comment(const char* s, char c) {
    bool was_space = false;
    while (*s && *s != c && !(was_space && *s == ';')) {
        was_space = is_space(*s);
        ++s;
    }
    return const_cast<char*>(s);
}

int ini_parse_file(tazu_FILE* file, ini_handler handler, void* user) {
    char line[INI_MAX_LINE];
    char section[INI_MAX_NAME] = "";
    char prev_name[INI_MAX_NAME] = "";
    int lineno = 0;
    int error = 0;
    bool cut = false;
    while (next_line(line, file, &cut)) {
        ++lineno;
        char* start = line;
        // Skips a UTF-8 byte order mark, which would otherwise hide a '[' or ';' at the start of
        // the first line. The casts are needed where char is signed.
        if (lineno == 1 && static_cast<u8>(start[0]) == 0xEF && static_cast<u8>(start[1]) == 0xBB &&
            static_cast<u8>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (!*start || *start == ';' || *start == '#') continue;
        const LineResult r = *start == '[' ? parse_section(start, section, prev_name)
                                           : parse_pair(start, section, prev_name, handler, user);
        // Keeps the first failure only. A handler's stop request counts as one too.
        if (r != LINE_OK && !error) error = lineno;
        if (r == LINE_STOP) break;
    }
    return error;
}

int ini_parse(const char* filename, ini_handler handler, void* user) {
    tazu_FILE* file = tazu_fopen2(nullptr, filename, "r");
    if (!file) return -1;
    const int error = ini_parse_file(file, handler, user);
    tazu_fclose(file);
    return error;
}

int CONFIG_IniParse(const char* filename, ini_handler handler, void* user) {
    return ini_parse(filename, handler, user);
}

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// An s shorter than prefix fails at its terminator, so nothing past its end is read.
bool ini_prefix(const char* s, const char* prefix) {
    for (; *prefix; ++s, ++prefix)
        if (lower(*s) != lower(*prefix)) return false;
    return true;
}

bool ini_eq(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return !*a && !*b;
}

s64 ini_number(const char* s, unsigned base) {
    while (is_space(*s)) ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    // Base 0 takes "0x1F" as 31 and "017" as 15; "08" gives 0, as 8 is no octal digit. ini_atoi
    // passes 10, so there "017" is 17.
    if (!base) base = s[0] != '0' ? 10 : lower(s[1]) == 'x' ? 16 : 8;
    if (base == 16 && s[0] == '0' && lower(s[1]) == 'x') s += 2;
    // Far enough past 32 bits that every field clamps it, short of wrapping.
    constexpr u64 kSaturate = u64{1} << 40;
    u64 v = 0;
    for (;; ++s) {
        const unsigned c = static_cast<u8>(*s);
        unsigned d = c - '0';
        if (d > 9) {
            const unsigned letter = (c | 0x20) - 'a';
            // A character that is no digit or a-f letter gets the value base, which ends the loop
            // below. Characters under '0' or 'a' wrap to large unsigned values and fail the range
            // tests.
            d = letter < 6 ? letter + 10 : base;
        }
        if (d >= base) break;
        // Past the limit, digits are still consumed but no longer added. The last step starts
        // below 2^40, so even base 16 stays near 2^44 and the signed conversion and negation
        // cannot overflow.
        if (v < kSaturate) v = v * base + d;
    }
    const s64 n = static_cast<s64>(v);
    return negative ? -n : n;
}

s64 ini_atoi(const char* s) { return ini_number(s, 10); }

s64 ini_limit(s64 v, s64 lo, s64 hi) { return v < lo ? lo : v > hi ? hi : v; }

u32 ini_hex(const char* s) {
    while (is_space(*s)) ++s;
    if (s[0] == '0' && lower(s[1]) == 'x') s += 2;
    // Older digits shift out at the top instead of saturating: "123456789" gives 0x23456789. No
    // sign is accepted, so "-1" gives 0.
    u32 v = 0;
    for (;; ++s) {
        const char c = lower(*s);
        if (c >= '0' && c <= '9') v = v << 4 | static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v << 4 | static_cast<u32>(c - 'a' + 10);
        else return v;
    }
}
