// The file layer's streams over one file in RAM (see mem_file.h).
#include "mem_file.h"

#include <string.h>

#include "target/drivers/filesystems/file.h"

namespace {
// Capacity of the buffer: size is capped here when the file is put, and writes stop at size, so
// the file never outgrows one sector.
constexpr u32 kSector = 4096;

struct MemFile {
    // Borrowed pointer: the caller's string must outlive every later open. Null until a file is
    // put, and then opens fail.
    const char* path;
    char data[kSector];
    u32 size;
    u32 pos;
} file;

// Only a non-null token: the functions here ignore it and work on the one shared file, so all
// opens share a position.
tazu_FILE* handle() { return reinterpret_cast<tazu_FILE*>(&file); }
}  // namespace

void tazu_finit(FATFS*, const char*) {}
tazu_FILE* tazu_fopen2(FATFS*, const char* path, const char* mode) {
    if (!file.path || strcmp(path, file.path) != 0) return nullptr;
    file.pos = 0;
    // Writes cannot extend the file, so opening for writing makes room first: size 100 becomes
    // 4095, while 0 and 4096 stay.
    if (mode[0] == 'w' && file.size % kSector) file.size |= kSector - 1;
    return handle();
}
int tazu_fclose(tazu_FILE*) { return 0; }
s32 tazu_fseek(tazu_FILE*, s32 offset, int whence) {
    file.pos = static_cast<u32>(whence == TAZU_SEEK_END ? static_cast<s32>(file.size) + offset : offset);
    return static_cast<s32>(file.pos);
}
s32 tazu_ftell(tazu_FILE*) { return static_cast<s32>(file.pos); }
void tazu_setbuf(tazu_FILE*, char*) {}
size_t tazu_fread(void* ptr, size_t size, size_t n, tazu_FILE*) {
    const u32 room = file.size - file.pos;
    const u32 len = static_cast<u32>(size * n);
    const u32 count = len < room ? len : room;
    memcpy(ptr, file.data + file.pos, count);
    file.pos += count;
    // Counts whole items only; the test avoids dividing by zero.
    return size ? count / size : 0;
}
char* tazu_fgets(char* s, int size, tazu_FILE*) {
    int n = 0;
    while (n < size - 1 && file.pos < file.size) {
        s[n] = file.data[file.pos++];
        // The newline is kept, as in fgets.
        if (s[n++] == '\n') break;
    }
    if (!n) return nullptr;
    s[n] = 0;
    return s;
}
size_t tazu_fwrite(const void* ptr, size_t size, size_t n, tazu_FILE*) {
    const u32 len = static_cast<u32>(size * n);
    if (file.pos == 0) memset(file.data, 0, kSector);  // the sector write's erase
    const u32 room = file.size - file.pos;
    const u32 count = len < room ? len : room;
    memcpy(file.data + file.pos, ptr, count);
    file.pos += count;
    return count ? n : 0;
}
int tazu_fputc(int c, tazu_FILE* f) {
    const char ch = static_cast<char>(c);
    // Gives -1 once the position reaches size, since nothing is copied then.
    return tazu_fwrite(&ch, 1, 1, f) ? c : -1;
}
int fempty_tail(tazu_FILE*) { return 0; }
int fcheck_chain(tazu_FILE*) { return 0; }
int fmaximize(tazu_FILE*) {
    if (file.size % kSector) file.size |= kSector - 1;
    return 0;
}

void fempty(tazu_FILE*) {
    // Size stays, so the whole length is writable again from the start.
    memset(file.data, 0, kSector);
    file.pos = 0;
}

namespace bench {
void mem_file_put(const char* path, const std::string& text) {
    file.path = path;
    // Zeroes what a longer earlier text left behind, which growing the size would otherwise
    // expose.
    memset(file.data, 0, kSector);
    memcpy(file.data, text.data(), text.size() < kSector ? text.size() : kSector);
    file.size = static_cast<u32>(text.size() < kSector ? text.size() : kSector);
}
}  // namespace bench
