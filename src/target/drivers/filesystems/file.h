// The file layer's streams.
#pragma once
#include "common.h"

struct tazu_FILE;
struct FATFS;

enum : int { TAZU_SEEK_SET = 0, TAZU_SEEK_CUR = 1, TAZU_SEEK_END = 2 };

tazu_FILE* tazu_fopen(const char* path, const char* mode);
tazu_FILE* tazu_fopen2(FATFS* fs, const char* path, const char* mode);
int tazu_fclose(tazu_FILE* f);
int tazu_fseek(tazu_FILE* f, s32 offset, int whence);
s32 tazu_ftell(tazu_FILE* f);
int tazu_fputc(int c, tazu_FILE* f);
size_t tazu_fwrite(const void* ptr, size_t size, size_t n, tazu_FILE* f);
// Clears every sector after the one holding the file pointer, so a rewrite
// with shorter content leaves no old text behind it. The pointer is kept.
void fempty_tail(tazu_FILE* f);
int FS_Init(void);
