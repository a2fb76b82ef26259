// The FAT12/FAT16 layer: mounts the volume, resolves 8.3 paths, lists
// directories, reads, seeks in and rewrites existing files in place. It keeps
// no sector buffer; every structure below lives with its user.
#pragma once
#include "common.h"

// One file structure: a mounted view of the volume and at most one open file.
// It is also the stream handle the rest of the firmware passes around.
struct tazu_FILE {
    u8 fs_type;      // 0 not mounted, FS_FAT12, FS_FAT16
    u8 flag;         // FA_OPENED, FA_CHAIN_OK, FA_CLUST_OK, FA_WPRT
    u8 csize;        // sectors per cluster
    u8 pad1;         // drive index it was mounted on
    u16 n_rootdir;   // root directory entries
    u16 n_fatent;    // clusters + 2
    u32 fatbase;     // first FAT sector
    u32 dirbase;     // first root directory sector
    u32 database;    // first sector of cluster 2
    u32 fptr;        // file pointer
    u32 fsize;       // file size
    u16 org_clust;   // first cluster of the file
    u16 curr_clust;  // cluster holding the current sector
    u32 dsect;       // current data sector
    u32 dir_entry;   // flash address of the file's directory entry
};
using FATFS = tazu_FILE;

enum : u8 { FS_FAT12 = 1, FS_FAT16 = 2 };
// FA_CHAIN_OK: pf_check_chain passed, writes may go anywhere in the file.
// FA_CLUST_OK: writes may go to curr_clust (it has a single way in).
enum : u8 { FA_OPENED = 0x01, FA_CHAIN_OK = 0x10, FA_CLUST_OK = 0x20, FA_WPRT = 0x40 };

struct DIR {
    u16 index;   // entry index within the directory
    u8* fn;      // 11-byte 8.3 name being sought, then the last-segment flag
    u16 sclust;  // first cluster, 0 = root directory
    u16 clust;   // current cluster
    u32 sect;    // current sector, 0 once the end is reached
};

struct FILINFO {
    u32 fsize;
    u16 fdate;
    u16 ftime;
    u8 fattrib;
    char fname[13];
};

enum FRESULT : u8 {
    FR_OK = 0,
    FR_DISK_ERR,
    FR_NOT_READY,
    FR_NO_FILE,
    FR_NO_PATH,
    FR_NOT_OPENED,
    FR_NOT_ENABLED,
    FR_NO_FILESYSTEM,
};

enum : u8 { AM_VOL = 0x08, AM_DIR = 0x10 };

extern FATFS* FatFs;

FRESULT pf_mount(FATFS* fs);
FRESULT pf_switchfile(FATFS* fs);
FRESULT pf_open(const char* path);
FRESULT pf_read(void* buff, u16 btr, u16* br);
FRESULT pf_write(const void* buff, u16 btw, u16* bw);
FRESULT pf_lseek(u32 ofs);
FRESULT pf_maximize_file_size(void);
// FR_OK when every cluster the open file's size covers lies in the data area
// and has a single way in (see pf_write), FR_DISK_ERR otherwise.
FRESULT pf_check_chain(void);
FRESULT pf_opendir(DIR* dj, const char* path);
FRESULT pf_readdir(DIR* dj, FILINFO* fno);
