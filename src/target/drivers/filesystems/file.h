// The file layer's streams.
#pragma once
#include "common.h"

struct tazu_FILE;
struct FATFS;

void tazu_finit(FATFS* fs, const char* drive);
tazu_FILE* tazu_fopen2(FATFS* fs, const char* path, const char* mode);
int tazu_fread(void* ptr, u32 size, u32 n, tazu_FILE* f);
s32 tazu_ftell(tazu_FILE* f);
void tazu_setbuf(tazu_FILE* f, void* buffer);

tazu_FILE* tazu_fopen(const char* path, const char* mode);
int tazu_fclose(tazu_FILE* f);
int tazu_fputc(int c, tazu_FILE* f);
int FS_Init(void);
