// The INI reader: calls a handler for every name/value pair of a file, with
// the current section. It keeps one line and two names on the stack.
#pragma once
#include <limits>

#include "common.h"

struct tazu_FILE;

// Returns 1 to accept the pair, -1 to stop reading, anything else to mark the
// line failed and read on.
typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);

constexpr int INI_MAX_LINE = 200;
constexpr int INI_MAX_NAME = 50;

// -1 when the file cannot be opened, else ini_parse_file's result.
int ini_parse(const char* filename, ini_handler handler, void* user);
// 0 when every line was accepted, else the number of the first failed line.
int ini_parse_file(tazu_FILE* file, ini_handler handler, void* user);
int CONFIG_IniParse(const char* filename, ini_handler handler, void* user);
char* rstrip(char* s);
// First c, or the end, or a ';' after whitespace, whichever comes first.
char* find_char_or_comment(const char* s, char c);

// Helpers the handlers share: names compare without regard to case; numbers
// are read as far as their digits go, as the C library's strtol would, but
// saturate rather than wrap, and each field clamps them to its range.
bool ini_eq(const char* a, const char* b);
bool ini_prefix(const char* s, const char* prefix);
// An optional sign and the digits of base; base 0 takes 16 after "0x", 8
// after a leading 0 and 10 otherwise.
s64 ini_number(const char* s, unsigned base);
s64 ini_atoi(const char* s);
// Hexadecimal bits (a colour, an id): the low 32 bits of the digits.
u32 ini_hex(const char* s);

// v limited to lo..hi.
s64 ini_limit(s64 v, s64 lo, s64 hi);
// v limited to the range of T: no wrap, no sign flip.
template <typename T>
T ini_clamp(s64 v) {
    return static_cast<T>(ini_limit(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
