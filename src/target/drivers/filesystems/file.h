// The file streams the firmware uses, over the FAT layer. A handle is the
// address of a file structure; the values 0, 1 and 2 are the standard streams.
#pragma once
#include "common.h"
#include "target/drivers/filesystems/petit_fat/pff.h"

enum : int { O_CREAT_MAXIMIZE = 0x200 };
enum : int { TAZU_SEEK_SET = 0, TAZU_SEEK_CUR = 1, TAZU_SEEK_END = 2 };
constexpr int TAZU_EINVAL = 22;
extern int tazu_errno;

// Handle layer.
int FS_Init(void);
int FS_Mount(FATFS* fs, const char* drive);
int FS_OpenDir(const char* path);
int FS_ReadDir(char* name);
void FS_CloseDir(void);
// The structure (fs, or the shared one for none), or none on failure.
tazu_FILE* _open_r(FATFS* fs, const char* path, int flags, int mode);
// The structure of every user that brings none of its own.
extern FATFS drive[1];
int _close_r(tazu_FILE* handle);
int _read_r(tazu_FILE* handle, void* buffer, u32 length);
int _write_r(tazu_FILE* handle, const void* buffer, u32 length);
s32 _lseek_r(tazu_FILE* handle, s32 offset, int whence);
s32 _ltell_r(tazu_FILE* handle);
int _check_chain_r(tazu_FILE* handle);
int _maximize_r(tazu_FILE* handle);

// Streams.
void tazu_finit(FATFS* fs, const char* drive);
tazu_FILE* tazu_fopen2(FATFS* fs, const char* path, const char* mode);
int tazu_fclose(tazu_FILE* f);
// Returns the new file pointer, or -1.
s32 tazu_fseek(tazu_FILE* f, s32 offset, int whence);
s32 tazu_ftell(tazu_FILE* f);
int tazu_fputc(int c, tazu_FILE* f);
char* tazu_fgets(char* s, int size, tazu_FILE* f);
size_t tazu_fread(void* ptr, size_t size, size_t n, tazu_FILE* f);
size_t tazu_fwrite(const void* ptr, size_t size, size_t n, tazu_FILE* f);
void tazu_setbuf(tazu_FILE* f, char* buffer);
// 0 when the whole file can be rewritten in place: its clusters lie in the
// data area and no other chain or loop leads into them; writes through this
// open then need no further check. -1 otherwise.
int fcheck_chain(tazu_FILE* f);
// Raises the size of an open file as opening it with "w" does; 0, or -1.
int fmaximize(tazu_FILE* f);
// Clears the whole file to zero bytes; the pointer ends at 0.
void fempty(tazu_FILE* f);
// Clears every sector after the one holding the file pointer, so a rewrite
// with shorter content leaves no old text behind it. The pointer is kept.
// Returns 0, or -1 when a sector could not be cleared (the file is closed).
int fempty_tail(tazu_FILE* f);
