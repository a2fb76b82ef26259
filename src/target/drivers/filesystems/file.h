// The file layer's streams.
#pragma once
#include "common.h"

struct tazu_FILE;

tazu_FILE* tazu_fopen(const char* path, const char* mode);
int tazu_fclose(tazu_FILE* f);
int tazu_fputc(int c, tazu_FILE* f);
int FS_Init(void);
