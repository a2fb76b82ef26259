// A small printf: %[0][width][l]{c,s,d,u,x,X,%}; fill goes before the whole
// converted text, none of the calls returns a count.
#pragma once
#include <stdarg.h>

#include "common.h"

// The firmware's file stream (the file layer); named apart from the C library's.
struct tazu_FILE;

void tfp_sprintf(char* s, const char* fmt, ...);
void tfp_snprintf(char* s, int size, const char* fmt, ...);
void tfp_fprintf(tazu_FILE* f, const char* fmt, ...);
// Formats through a character sink; the three calls above are built on it.
void tfp_format(void* ctx, void (*putc)(void* ctx, char c), const char* fmt, va_list va);
