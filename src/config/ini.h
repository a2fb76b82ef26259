// The INI reader: calls a handler for every name/value pair of a file, with
// the current section. It keeps one line and two names on the stack.
#pragma once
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
