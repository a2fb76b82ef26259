#include "config/ini.h"

#include "misc/misc.h"
#include "target/drivers/filesystems/file.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char* lskip(char* s) {
    while (*s && is_space(*s)) ++s;
    return s;
}

enum LineResult { LINE_OK, LINE_FAILED, LINE_STOP };

LineResult parse_section(char* start, char* section, char* prev_name) {
    char* end = find_char_or_comment(start + 1, ']');
    if (*end != ']') return LINE_FAILED;
    *end = 0;
    strlcpy(section, start + 1, INI_MAX_NAME);
    prev_name[0] = 0;
    return LINE_OK;
}

LineResult parse_pair(char* start, const char* section, char* prev_name, ini_handler handler, void* user) {
    char* sep = find_char_or_comment(start, '=');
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

}  // namespace

char* rstrip(char* s) {
    char* p = s;
    while (*p) ++p;
    while (p > s && is_space(p[-1])) *--p = 0;
    return s;
}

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
    while (tazu_fgets(line, INI_MAX_LINE, file)) {
        ++lineno;
        char* start = line;
        if (lineno == 1 && static_cast<u8>(start[0]) == 0xEF && static_cast<u8>(start[1]) == 0xBB &&
            static_cast<u8>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (!*start || *start == ';' || *start == '#') continue;
        const LineResult r = *start == '[' ? parse_section(start, section, prev_name)
                                           : parse_pair(start, section, prev_name, handler, user);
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

s32 ini_atoi(const char* s) {
    while (is_space(*s)) ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    u32 v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<u32>(*s++ - '0');
    return static_cast<s32>(negative ? 0u - v : v);
}

u32 ini_hex(const char* s) {
    while (is_space(*s)) ++s;
    if (s[0] == '0' && lower(s[1]) == 'x') s += 2;
    u32 v = 0;
    for (;; ++s) {
        const char c = lower(*s);
        if (c >= '0' && c <= '9') v = v << 4 | static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v << 4 | static_cast<u32>(c - 'a' + 10);
        else return v;
    }
}
