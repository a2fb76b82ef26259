// The stream functions over the handle layer; streams are unbuffered.
#include "target/drivers/filesystems/file.h"

#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

constexpr u32 kChunk = 0x8000;

template <typename Buffer, typename Op>
size_t transfer(Buffer* ptr, size_t size, size_t n, tazu_FILE* f, Op op) {
    const size_t total = size * n;
    size_t done = 0;
    while (done < total) {
        // A long transfer outlasts the watchdog period in flash time.
        CLOCK_ResetWatchdog();
        const u32 chunk = static_cast<u32>(total - done < kChunk ? total - done : kChunk);
        const int r = op(f, ptr + done, chunk);
        if (r <= 0) break;
        done += static_cast<size_t>(r);
        if (static_cast<u32>(r) < chunk) break;
    }
    return done ? n : 0;
}

}  // namespace

void tazu_finit(FATFS* fs, const char* drive) {
    if (!fs->fs_type) FS_Mount(fs, drive);
}

tazu_FILE* tazu_fopen2(FATFS* fs, const char* path, const char* mode) {
    return _open_r(fs, path, mode[0] == 'w' ? O_CREAT_MAXIMIZE : 0, 0);
}

int tazu_fclose(tazu_FILE* f) { return _close_r(f); }
s32 tazu_fseek(tazu_FILE* f, s32 offset, int whence) { return _lseek_r(f, offset, whence); }
s32 tazu_ftell(tazu_FILE* f) { return _ltell_r(f); }

int tazu_fputc(int c, tazu_FILE* f) {
    const u8 b = static_cast<u8>(c);
    return _write_r(f, &b, 1) == 1 ? c : -1;
}

size_t tazu_fread(void* ptr, size_t size, size_t n, tazu_FILE* f) {
    return transfer(static_cast<u8*>(ptr), size, n, f, _read_r);
}

size_t tazu_fwrite(const void* ptr, size_t size, size_t n, tazu_FILE* f) {
    return transfer(static_cast<const u8*>(ptr), size, n, f, _write_r);
}

void tazu_setbuf(tazu_FILE*, char*) {}

int fcheck_chain(tazu_FILE* f) { return _check_chain_r(f); }
int fmaximize(tazu_FILE* f) { return _maximize_r(f); }

namespace {
// Writing one zero byte at a sector start erases that sector; 0, or -1 when
// a sector could not be reached or erased.
int clear_sectors(tazu_FILE* f, s32 from, s32 size) {
    for (s32 p = from; p < size; p += static_cast<s32>(SECTOR_SIZE)) {
        CLOCK_ResetWatchdog();
        if (_lseek_r(f, p, TAZU_SEEK_SET) != p || tazu_fputc(0, f) != 0) return -1;
    }
    return 0;
}
}  // namespace

void fempty(tazu_FILE* f) {
    const s32 size = _lseek_r(f, 0, TAZU_SEEK_END);
    clear_sectors(f, 0, size);
    _lseek_r(f, 0, TAZU_SEEK_SET);
}

int fempty_tail(tazu_FILE* f) {
    const s32 pos = _ltell_r(f);
    if (pos < 0) return -1;
    const s32 size = _lseek_r(f, 0, TAZU_SEEK_END);
    if (size < 0) return -1;
    // The sector holding pos was erased when the write entered it; one that
    // starts at pos was never entered.
    const s32 sector = static_cast<s32>(SECTOR_SIZE);
    if (clear_sectors(f, pos % sector ? (pos / sector + 1) * sector : pos, size) != 0) return -1;
    return _lseek_r(f, pos, TAZU_SEEK_SET) == pos ? 0 : -1;
}
