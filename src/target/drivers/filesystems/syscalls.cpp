// The handle layer: several users keep files open at once, each in a file
// structure of its own; failures become -1 with an error number.
#include <stdint.h>

#include "misc/misc.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/mcu/stm32/fault.h"

// The structure of every user that brings none of its own.
FATFS drive[1];
int tazu_errno;

namespace {

// The single listing position: a second FS_OpenDir replaces the first, so only one listing can run
// at a time.
DIR dir;

// Null, 1 and 2 do not point to a structure, so this test must come before h->flag is read.
bool is_std(const tazu_FILE* h) { return reinterpret_cast<uintptr_t>(h) <= 2; }
bool is_open(const tazu_FILE* h) { return !is_std(h) && (h->flag & FA_OPENED); }

// The drive number and the selected structure are global, and work on another handle may have
// changed them, so a petit_fat call on a handle needs this first.
void activate(tazu_FILE* h) {
    _drive_num = h->pad1;
    pf_switchfile(h);
}

int invalid(void) {
    tazu_errno = TAZU_EINVAL;
    return -1;
}

}  // namespace

int FS_Mount(FATFS* fs, const char*) {
    _drive_num = 0;
    if (pf_mount(fs) != FR_OK) return 0;
    fs->pad1 = 0;
    return 1;
}

int FS_Init(void) {
    if (!FS_Mount(&drive[0], "")) return 0;
    init_err_handler();
    // init_err_handler mounts and opens through a structure of its own, so the drive is selected
    // again here.
    pf_switchfile(&drive[0]);
    return 1;
}

int FS_OpenDir(const char* path) {
    activate(&drive[0]);
    return pf_opendir(&dir, path) == FR_OK;
}

// Returns 2 for a directory, 1 for a file and 0 at the end or on an error; name needs room for 13
// bytes.
int FS_ReadDir(char* name) {
    FILINFO fi;
    activate(&drive[0]);
    if (pf_readdir(&dir, &fi) != FR_OK || !fi.fname[0]) return 0;
    strlcpy(name, fi.fname, sizeof fi.fname);
    return fi.fattrib & AM_DIR ? 2 : 1;
}

void FS_CloseDir(void) {}

tazu_FILE* _open_r(FATFS* fs, const char* path, int flags, int) {
    if (!fs) fs = &drive[0];
    // A structure holds one open file, so one still in use is refused until _close_r clears its
    // flag.
    if (!fs->fs_type || (fs->flag & FA_OPENED)) return nullptr;
    activate(fs);
    if (pf_open(path) != FR_OK) return nullptr;
    // A file that cannot take its raised size cannot be written either.
    if ((flags & O_CREAT_MAXIMIZE) && pf_maximize_file_size() != FR_OK) {
        fs->flag = 0;
        return nullptr;
    }
    return fs;
}

int _close_r(tazu_FILE* h) {
    if (!is_std(h)) h->flag = 0;
    return 0;
}

int _read_r(tazu_FILE* h, void* buffer, u32 length) {
    // pf_read takes a 16-bit count, so 65536 bytes or more are refused.
    if (!is_open(h) || length > 0xFFFF) return invalid();
    activate(h);
    u16 br;
    if (pf_read(buffer, static_cast<u16>(length), &br) != FR_OK) return invalid();
    return br;
}

int _write_r(tazu_FILE* h, const void* buffer, u32 length) {
    const uintptr_t std = reinterpret_cast<uintptr_t>(h);
    if (std == 1 || std == 2) {
        printstr(static_cast<const char*>(buffer), static_cast<int>(length));
        return static_cast<int>(length);
    }
    if (!is_open(h)) return invalid();
    activate(h);
    u16 bw;
    if (pf_write(buffer, static_cast<u16>(length), &bw) != FR_OK) return invalid();
    return bw;
}

s32 _lseek_r(tazu_FILE* h, s32 offset, int whence) {
    if (!is_open(h)) return invalid();
    const s64 base = whence == TAZU_SEEK_CUR ? h->fptr : whence == TAZU_SEEK_END ? h->fsize : 0;
    // The sum is 64-bit so it cannot wrap before the range check: from position 100, an offset of
    // -101 gives -1 and is refused.
    const s64 target = base + offset;
    if (target < 0 || target > INT32_MAX) return invalid();
    activate(h);
    if (pf_lseek(static_cast<u32>(target)) != FR_OK) return invalid();
    return static_cast<s32>(h->fptr);
}

int _check_chain_r(tazu_FILE* h) {
    if (!is_open(h)) return invalid();
    activate(h);
    return pf_check_chain() == FR_OK ? 0 : invalid();
}

int _maximize_r(tazu_FILE* h) {
    if (!is_open(h)) return invalid();
    activate(h);
    return pf_maximize_file_size() == FR_OK ? 0 : invalid();
}

s32 _ltell_r(tazu_FILE* h) {
    if (!is_open(h)) return -1;
    return static_cast<s32>(h->fptr);
}
