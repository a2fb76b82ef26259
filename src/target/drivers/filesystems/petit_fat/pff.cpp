/*
 * Reads FAT12 and FAT16 volumes and rewrites existing files in place, without allocating clusters
 * or growing a chain. One FATFS structure holds both the volume geometry and the single open file,
 * and FatFs points at the structure in use. pf_mount fills in the geometry, pf_open finds the
 * directory entry, and reads, writes and seeks then move fptr, curr_clust and dsect together.
 * Chain walks are bounded by the cluster count, and a failed step during a transfer or seek closes
 * the file.
 */
#include "target/drivers/filesystems/petit_fat/pff.h"

#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/storage/spi_flash.h"

FATFS* FatFs;

namespace {

constexpr u32 kEntriesPerSector = SECTOR_SIZE / 32;
constexpr u8 kDeleted = 0xE5;

u16 ld_word(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 ld_dword(const u8* p) { return ld_word(p) | static_cast<u32>(ld_word(p + 2)) << 16; }

bool read(void* dest, u32 sector, u32 offset, u32 count) {
    return disk_readp(dest, sector, static_cast<u16>(offset), static_cast<u16>(count)) == RES_OK;
}

// The next cluster in the chain; 1 when c is no cluster or the read fails.
u16 get_fat(u16 c) {
    const FATFS* fs = FatFs;
    if (c < 2 || c >= fs->n_fatent) return 1;
    u8 b[2];
    if (fs->fs_type == FS_FAT12) {
        // A FAT12 entry takes one and a half bytes. Cluster 5 starts at byte 7 and, being odd,
        // uses the upper 12 bits of the word there; cluster 2730 starts at byte 4095, so its two
        // bytes come from two sectors.
        const u16 o = static_cast<u16>(c + c / 2);
        const u32 sect = fs->fatbase + o / SECTOR_SIZE;
        const u32 ofs = o % SECTOR_SIZE;
        const bool split = ofs == SECTOR_SIZE - 1;
        if (split ? !read(b, sect, ofs, 1) || !read(b + 1, sect + 1, 0, 1) : !read(b, sect, ofs, 2)) return 1;
        const u16 v = ld_word(b);
        return c & 1 ? v >> 4 : v & 0xFFF;
    }
    if (!read(b, fs->fatbase + c / (SECTOR_SIZE / 2), (c % (SECTOR_SIZE / 2)) * 2, 2)) return 1;
    return ld_word(b);
}

// First sector of cluster c, 0 when c is no data cluster.
u32 clust2sect(u16 c) {
    const FATFS* fs = FatFs;
    // Clusters 0 and 1 wrap to 65534 and 65535 here, so the single comparison below rejects them
    // along with numbers past the end.
    const u16 n = static_cast<u16>(c - 2);
    if (n >= static_cast<u16>(fs->n_fatent - 2)) return 0;
    return static_cast<u32>(n) * fs->csize + fs->database;
}

// The most clusters a chain can hold; a walk past them has looped.
u32 max_chain(void) { return static_cast<u32>(FatFs->n_fatent - 2); }

// For each of the n clusters cs[], how many FAT entries lead there (2 for
// two or more), from one pass over the FAT read in runs.
void count_links(const u16* cs, u8* links, u32 n) {
    const FATFS* fs = FatFs;
    for (u32 j = 0; j < n; ++j) links[j] = 0;
    u8 b[96];  // 64 FAT12 entries or 48 FAT16 ones
    const bool fat12 = fs->fs_type == FS_FAT12;
    const u32 per_run = fat12 ? 64 : 48;
    for (u32 first = 0; first < fs->n_fatent; first += per_run) {
        // Both run lengths fill exactly 96 bytes. Since 4096 is no multiple of 96, some runs cross
        // a sector end; that works because disk_readp maps sector and offset to one linear
        // address.
        const u32 at = fat12 ? first * 3 / 2 : first * 2;
        // A failed read counts as a second way in: nothing may be written.
        if (!read(b, fs->fatbase + at / SECTOR_SIZE, at % SECTOR_SIZE, sizeof b)) {
            for (u32 j = 0; j < n; ++j) links[j] = 2;
            return;
        }
        for (u32 k = 0; k < per_run; ++k) {
            const u32 e = first + k;
            // Entries 0 and 1 describe no cluster, and the last run may reach past the final
            // entry.
            if (e < 2 || e >= fs->n_fatent) continue;
            const u16 v = fat12 ? static_cast<u16>((ld_word(b + k * 3 / 2) >> (k & 1 ? 4 : 0)) & 0xFFF)
                                : ld_word(b + k * 2);
            for (u32 j = 0; j < n; ++j)
                if (v == cs[j] && links[j] < 2) ++links[j];
        }
    }
}

// A write may enter a cluster only when nothing but the file's own chain
// leads there: its directory entry for the first cluster, one FAT entry for
// any other. A loop, or another chain running into it, makes a second way in,
// and writing there would overwrite what that other way holds.
bool single_ways_in(const u16* cs, u32 n) {
    // Sets the limit on n: callers pass the current cluster alone or a batch of up to sixteen.
    u8 links[16];
    count_links(cs, links, n);
    for (u32 j = 0; j < n; ++j)
        if (links[j] != (cs[j] == FatFs->org_clust ? 0 : 1)) return false;
    return true;
}

// A start cluster of 0 means the fixed root area, and clust stays 0 there, which is how dir_next
// tells the root from a directory held in clusters.
FRESULT dir_rewind(DIR* dj) {
    const FATFS* fs = FatFs;
    dj->index = 0;
    const u16 c = dj->sclust;
    if (c == 1 || c >= fs->n_fatent) return FR_DISK_ERR;
    dj->clust = c;
    dj->sect = c ? clust2sect(c) : fs->dirbase;
    return FR_OK;
}

FRESULT dir_next(DIR* dj) {
    const FATFS* fs = FatFs;
    // The index is 16 bits wide, so a step past entry 65535 wraps to 0 and is taken as the end.
    const u16 i = static_cast<u16>(dj->index + 1);
    if (!i || !dj->sect) return FR_NO_FILE;
    if (!dj->clust && i >= fs->n_rootdir) return FR_NO_FILE;
    if (i % kEntriesPerSector == 0) {
        ++dj->sect;
        // With two sectors per cluster, entry 128 only moves to the next sector, while entry 256
        // makes the sector count 2, whose masked value is 0, and follows the FAT. The mask relies
        // on csize being a power of two, which set_geometry enforces.
        if (dj->clust && ((i / kEntriesPerSector) & (fs->csize - 1)) == 0) {
            if (i / kEntriesPerSector / fs->csize >= max_chain()) return FR_NO_FILE;
            const u16 c = get_fat(dj->clust);
            // get_fat gives 1 for a failed read, so that is an error, while a value at or above
            // n_fatent is the normal end of the chain.
            if (c <= 1) return FR_DISK_ERR;
            if (c >= fs->n_fatent) return FR_NO_FILE;
            dj->clust = c;
            dj->sect = clust2sect(c);
        }
    }
    dj->index = i;
    return FR_OK;
}

bool read_entry(const DIR* dj, u8* dir) { return read(dir, dj->sect, (dj->index % kEntriesPerSector) * 32, 32); }

// On success dir holds the matching entry and dj still points at it; pf_open needs both to record
// where the entry lies. A zero first byte marks the end of the used entries.
FRESULT dir_find(DIR* dj, u8* dir) {
    FRESULT res = dir_rewind(dj);
    while (res == FR_OK) {
        if (!read_entry(dj, dir)) return FR_DISK_ERR;
        if (!dir[0]) return FR_NO_FILE;
        // A deleted entry's clusters may belong to another file by now.
        bool match = dir[0] != kDeleted && !(dir[11] & AM_VOL);
        for (int k = 0; match && k < 11; ++k) match = dir[k] == dj->fn[k];
        if (match) return FR_OK;
        res = dir_next(dj);
    }
    return res;
}

// Any control character or space ends a path, so a line ending behind a name in a text buffer does
// no harm. Bytes are compared unsigned, which keeps codes above 127 as name characters.
bool is_end(u8 c) { return c <= ' '; }

// Builds the 8.3 name of the next path element. A name that does not fit
// is made unmatchable (a leading 0 never equals a stored entry).
const char* create_name(DIR* dj, const char* path) {
    u8* sfn = dj->fn;
    for (int k = 0; k < 11; ++k) sfn[k] = ' ';
    u32 i = 0, limit = 8;
    bool fits = true;
    const u8* p = reinterpret_cast<const u8*>(path);
    while (!is_end(*p) && *p != '/') {
        u8 c = *p++;
        // The first dot jumps to the extension field: "foo.txt" becomes "FOO", five spaces, then
        // "TXT". A second dot, a ninth base character or a fourth extension character makes the
        // name unfit, but the loop still runs on to the separator so that the path stays in step.
        if (c == '.' && limit == 8) {
            i = 8;
            limit = 11;
            continue;
        }
        if (c == '.' || i >= limit) {
            fits = false;
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<u8>(c - 'a' + 'A');
        sfn[i++] = c;
    }
    if (!fits) sfn[0] = 0;
    // The twelfth byte tells follow_path whether this was the last element.
    sfn[11] = is_end(*p) ? 1 : 0;
    return reinterpret_cast<const char*>(*p == '/' ? p + 1 : p);
}

// Resolves path; *root tells whether it names the root directory itself.
FRESULT follow_path(DIR* dj, u8* dir, const char* path, bool* root) {
    while (*path == ' ') ++path;
    if (*path == '/') ++path;
    dj->sclust = 0;
    *root = is_end(static_cast<u8>(*path));
    if (*root) return dir_rewind(dj);
    for (;;) {
        path = create_name(dj, path);
        const bool last = dj->fn[11];
        FRESULT res = dir_find(dj, dir);
        // A missing last element is a missing file; a missing element before it is a missing path.
        if (res != FR_OK) return res == FR_NO_FILE && !last ? FR_NO_PATH : res;
        if (last) return FR_OK;
        if (!(dir[11] & AM_DIR)) return FR_NO_PATH;
        dj->sclust = ld_word(dir + 26);
    }
}

// 0 FAT boot sector, 1 signature without FAT, 2 no signature, 3 read error.
u8 check_fs(u32 sect) {
    u8 b[2];
    if (!read(b, sect, 510, 2)) return 3;
    if (ld_word(b) != 0xAA55) return 2;
    if (!read(b, sect, 54, 2)) return 3;
    return b[0] == 'F' && b[1] == 'A' ? 0 : 1;
}

// Clearing the flags closes the file, so after a failure further reads, writes and seeks return
// FR_NOT_OPENED until pf_open succeeds again.
FRESULT fail_closed(FATFS* fs) {
    fs->flag = 0;
    return FR_DISK_ERR;
}

// Sets curr_clust and dsect for a file pointer at a sector start.
FRESULT locate_sector(FATFS* fs) {
    // At the first sector of a cluster the chain must be followed, so curr_clust has to be the
    // cluster holding the byte before fptr; pf_lseek leaves it that way too. With four sectors per
    // cluster, fptr 20480 is sector 5, giving cs 1 and no FAT access.
    const u8 cs = static_cast<u8>((fs->fptr / SECTOR_SIZE) & (fs->csize - 1));
    if (!cs) {
        if (fs->fptr / SECTOR_SIZE / fs->csize >= max_chain()) return fail_closed(fs);
        const u16 c = fs->fptr ? get_fat(fs->curr_clust) : fs->org_clust;
        if (c <= 1) return fail_closed(fs);
        fs->curr_clust = c;
        // The flag vouched for the previous cluster only, so a write must check the new one.
        fs->flag &= static_cast<u8>(~FA_CLUST_OK);
    }
    const u32 sect = clust2sect(fs->curr_clust);
    if (!sect) return fail_closed(fs);
    fs->dsect = sect + cs;
    return FR_OK;
}

FRESULT check_open(const FATFS* fs) {
    if (!fs) return FR_NOT_ENABLED;
    return fs->flag & FA_OPENED ? FR_OK : FR_NOT_OPENED;
}

// Geometry from the boot sector's fields; impossible values (a zero or odd
// cluster size, areas past the end of the volume or the chip, a FAT too
// small for its clusters) are no filesystem rather than reads elsewhere.
FRESULT set_geometry(FATFS* fs, u32 bsect, const u8* b) {
    // b starts at byte 13 of the boot sector, so b + 6 is the 16-bit sector total at byte 19. A
    // zero in a 16-bit size field means the 32-bit field further on holds the value.
    const u8 csize = b[0];
    const u16 reserved = ld_word(b + 1);
    const u16 n_rootdir = ld_word(b + 4);
    u32 tsect = ld_word(b + 6);
    if (!tsect) tsect = ld_dword(b + 19);
    u32 fsize = ld_word(b + 9);
    if (!fsize) fsize = ld_dword(b + 23);
    // Computed in 64 bits, because a wrapped product could pass the checks below with a wrong
    // layout.
    const u64 fasize = static_cast<u64>(fsize) * b[3];
    const u64 meta = reserved + fasize + n_rootdir / kEntriesPerSector;
    if (!csize || (csize & (csize - 1)) || !reserved || !fasize || !n_rootdir ||
        n_rootdir % kEntriesPerSector || tsect <= meta)
        return FR_NO_FILESYSTEM;
    if (Mass_Block_Count && static_cast<u64>(bsect) + tsect > Mass_Block_Count) return FR_NO_FILESYSTEM;
    // tsect > meta, so the data area fits 32 bits: no 64-bit division.
    const u32 mcl = static_cast<u32>(tsect - meta) / csize + 2;
    if (mcl > 0xFFF6) return FR_NO_FILESYSTEM;
    // mcl is the cluster count plus the two reserved numbers, hence one above the highest valid
    // cluster. With 1024 sectors, 4 of them ahead of the data, and one sector per cluster it is
    // 1022: FAT12, needing 1533 bytes of FAT. The limits keep valid numbers below the bad-cluster
    // and end-of-chain marks.
    const u8 type = mcl <= 0xFF6 ? FS_FAT12 : FS_FAT16;
    const u64 fat_bytes = type == FS_FAT12 ? (mcl * 3 + 1) / 2 : mcl * 2;
    if (fat_bytes > static_cast<u64>(fsize) * SECTOR_SIZE) return FR_NO_FILESYSTEM;
    fs->fs_type = type;
    fs->csize = csize;
    fs->n_rootdir = n_rootdir;
    fs->n_fatent = static_cast<u16>(mcl);
    fs->fatbase = bsect + reserved;
    fs->dirbase = fs->fatbase + static_cast<u32>(fasize);
    fs->database = fs->dirbase + n_rootdir / kEntriesPerSector;
    return FR_OK;
}

}  // namespace

FRESULT pf_mount(FATFS* fs) {
    // Stays null until the mount has fully succeeded, so after a failure pf_open and the directory
    // calls return FR_NOT_ENABLED. Passing null simply unmounts.
    FatFs = nullptr;
    if (!fs) return FR_OK;
    fs->fs_type = 0;
    if (disk_initialize() & STA_NOINIT) return FR_NOT_READY;
    u32 bsect = 0;
    u8 fmt = check_fs(bsect);
    // A signature without FAT text may be a partition table. The first entry, at byte 446, gives
    // the type at p[4] and the start sector at p + 8, and the boot sector is looked for there.
    if (fmt == 1) {
        u8 p[16];
        if (!read(p, 0, 446, 16)) {
            fmt = 3;
        } else if (p[4]) {
            bsect = ld_dword(p + 8);
            fmt = Mass_Block_Count && bsect >= Mass_Block_Count ? 2 : check_fs(bsect);
        }
    }
    if (fmt == 3) return FR_DISK_ERR;
    if (fmt) return FR_NO_FILESYSTEM;
    u8 b[36];
    if (!read(b, bsect, 13, sizeof b)) return FR_DISK_ERR;
    const FRESULT res = set_geometry(fs, bsect, b);
    if (res != FR_OK) return res;
    fs->flag = 0;
    FatFs = fs;
    return FR_OK;
}

// Changing the pointer is enough, since each structure carries its own geometry, position and
// flags. The structure must have been mounted before.
FRESULT pf_switchfile(FATFS* fs) {
    FatFs = fs;
    return FR_OK;
}

FRESULT pf_open(const char* path) {
    FATFS* fs = FatFs;
    if (!fs) return FR_NOT_ENABLED;
    fs->flag = 0;
    DIR dj;
    u8 sfn[12], dir[32];
    dj.fn = sfn;
    bool root;
    const FRESULT res = follow_path(&dj, dir, path, &root);
    if (res != FR_OK) return res;
    if (root || (dir[11] & AM_DIR)) return FR_NO_FILE;
    // Byte address of the directory entry, kept so that pf_maximize_file_size can patch the size
    // field without another search.
    fs->dir_entry = dj.sect * SECTOR_SIZE + (dj.index % kEntriesPerSector) * 32;
    fs->org_clust = ld_word(dir + 26);
    fs->fsize = ld_dword(dir + 28);
    fs->fptr = 0;
    // Replaces the old flags, so no chain check from an earlier open carries over. curr_clust is
    // still unset; the first access at fptr 0 takes it from org_clust.
    fs->flag = FA_OPENED;
    return FR_OK;
}

FRESULT pf_read(void* buff, u16 btr, u16* br) {
    FATFS* fs = FatFs;
    *br = 0;
    if (const FRESULT res = check_open(fs); res != FR_OK) return res;
    u32 remain = fs->fsize - fs->fptr;
    if (fs->fptr > fs->fsize) remain = 0;
    if (btr > remain) btr = static_cast<u16>(remain);
    u8* dest = static_cast<u8*>(buff);
    while (btr) {
        // dsect is worked out only at sector starts; in mid-sector the value from the previous
        // transfer or seek still holds.
        if (fs->fptr % SECTOR_SIZE == 0)
            if (const FRESULT res = locate_sector(fs); res != FR_OK) return res;
        const u32 ofs = fs->fptr % SECTOR_SIZE;
        const u16 want = static_cast<u16>(SECTOR_SIZE - ofs < btr ? SECTOR_SIZE - ofs : btr);
        u16 got;
        if (disk_readp_cnt(dest, fs->dsect, static_cast<u16>(ofs), want, &got) != RES_OK) return fail_closed(fs);
        fs->fptr += got;
        dest += got;
        btr = static_cast<u16>(btr - got);
        *br = static_cast<u16>(*br + got);
        // A short count comes from the stop-at-CR mode and ends the read early, with fptr advanced
        // by just the bytes delivered.
        if (got < want) break;
    }
    return FR_OK;
}

namespace {
// Makes sure a write may go on in the current cluster (see single_ways_in).
FRESULT check_write_cluster(FATFS* fs) {
    // FA_CHAIN_OK covers the whole file after pf_check_chain; FA_CLUST_OK covers the current
    // cluster. Without either, the check costs a full pass over the FAT.
    if (fs->flag & (FA_CHAIN_OK | FA_CLUST_OK)) return FR_OK;
    if (!single_ways_in(&fs->curr_clust, 1)) return fail_closed(fs);
    fs->flag |= FA_CLUST_OK;
    return FR_OK;
}
}  // namespace

// Entering a sector at its start erases all of it, so old content behind a short write is lost,
// while a write starting in mid-sector programs without erasing. For 100 bytes at 4090, 6 go into
// the current sector, then the next is erased and takes 94. Data beyond the file size is dropped,
// which shows only in *bw. A zero length ends a sector left partly written.
FRESULT pf_write(const void* buff, u16 btw, u16* bw) {
    FATFS* fs = FatFs;
    *bw = 0;
    if (const FRESULT res = check_open(fs); res != FR_OK) return res;
    if (!btw) {
        if (fs->flag & FA_WPRT) disk_writep(nullptr, 0);
        fs->flag &= static_cast<u8>(~FA_WPRT);
        return FR_OK;
    }
    const u32 remain = fs->fptr < fs->fsize ? fs->fsize - fs->fptr : 0;
    if (btw > remain) btw = static_cast<u16>(remain);
    const u8* src = static_cast<const u8*>(buff);
    while (btw) {
        const bool sector_start = fs->fptr % SECTOR_SIZE == 0;
        if (sector_start)
            if (const FRESULT res = locate_sector(fs); res != FR_OK) return res;
        // Must come before the erase, which would already destroy what another chain keeps in this
        // cluster.
        if (const FRESULT res = check_write_cluster(fs); res != FR_OK) return res;
        if (sector_start) {
            if (disk_writep(nullptr, fs->dsect) != RES_OK) return fail_closed(fs);
            fs->flag |= FA_WPRT;
        }
        const u32 ofs = fs->fptr % SECTOR_SIZE;
        const u16 n = static_cast<u16>(SECTOR_SIZE - ofs < btw ? SECTOR_SIZE - ofs : btw);
        if (disk_writep_rand(src, fs->dsect, static_cast<u16>(ofs), n) != RES_OK) return fail_closed(fs);
        fs->fptr += n;
        src += n;
        btw = static_cast<u16>(btw - n);
        *bw = static_cast<u16>(*bw + n);
        if (fs->fptr % SECTOR_SIZE == 0) {
            disk_writep(nullptr, 0);
            fs->flag &= static_cast<u8>(~FA_WPRT);
        }
    }
    return FR_OK;
}

FRESULT pf_check_chain(void) {
    FATFS* fs = FatFs;
    if (const FRESULT res = check_open(fs); res != FR_OK) return res;
    const u32 bcs = static_cast<u32>(fs->csize) * SECTOR_SIZE;
    // Rounds up without overflow: 20000 bytes in clusters of 8192 give 2 plus 1 for the remainder.
    // An empty file has none and passes.
    const u32 clusters = fs->fsize / bcs + (fs->fsize % bcs != 0);
    if (clusters > max_chain()) return FR_DISK_ERR;
    // Checked sixteen clusters to a pass over the FAT.
    u16 batch[16];
    u32 n = 0;
    u16 c = fs->org_clust;
    for (u32 i = 0; i < clusters; ++i) {
        if (i) c = get_fat(c);
        // A chain that ends before the file size is covered fails here, as the end mark is no data
        // cluster.
        if (!clust2sect(c)) return FR_DISK_ERR;
        batch[n++] = c;
        if (n < sizeof batch / sizeof batch[0] && i + 1 < clusters) continue;
        // Each batch reads the entire FAT, so the watchdog is reset once per pass.
        CLOCK_ResetWatchdog();
        if (!single_ways_in(batch, n)) return FR_DISK_ERR;
        n = 0;
    }
    fs->flag |= FA_CHAIN_OK;
    return FR_OK;
}

FRESULT pf_maximize_file_size(void) {
    FATFS* fs = FatFs;
    if (const FRESULT res = check_open(fs); res != FR_OK) return res;
    if (fs->fsize % SECTOR_SIZE == 0) return FR_OK;
    // One byte short of whole sectors: programming can only add one-bits.
    const u32 size = fs->fsize | (SECTOR_SIZE - 1);
    // Setting the low 12 bits changes only the two lowest size bytes, which sit at offset 28 of
    // the entry. A size of 5000 becomes 8191, written as 0xFF, 0x1F. The size in memory follows
    // only after the flash write succeeded.
    const u8 low[2] = {0xFF, static_cast<u8>(size >> 8)};
    if (disk_writep_rand(low, fs->dir_entry / SECTOR_SIZE, static_cast<u16>(fs->dir_entry % SECTOR_SIZE + 28), 2) !=
        RES_OK)
        return FR_DISK_ERR;
    fs->fsize = size;
    return FR_OK;
}

FRESULT pf_lseek(u32 ofs) {
    FATFS* fs = FatFs;
    if (const FRESULT res = check_open(fs); res != FR_OK) return res;
    if (ofs > fs->fsize) ofs = fs->fsize;
    const u32 old = fs->fptr;
    fs->fptr = 0;
    // No cluster is needed at 0, because the next transfer starts from org_clust.
    if (!ofs) return FR_OK;
    const u32 bcs = static_cast<u32>(fs->csize) * SECTOR_SIZE;
    u16 c;
    // A target in the same or a later cluster continues from curr_clust instead of walking from
    // the start. The minus ones count a pointer on a cluster boundary as part of the cluster
    // before it, as locate_sector expects. With 4096-byte clusters, going from 4096 to 8192
    // restarts at 0 in the first cluster and takes one step, ending in the second.
    if (old > 0 && (ofs - 1) / bcs >= (old - 1) / bcs) {
        fs->fptr = (old - 1) & ~(bcs - 1);
        ofs -= fs->fptr;
        c = fs->curr_clust;
    } else {
        c = fs->org_clust;
        fs->curr_clust = c;
    }
    fs->flag &= static_cast<u8>(~FA_CLUST_OK);
    while (ofs > bcs) {
        if (fs->fptr / bcs + 1 >= max_chain()) return fail_closed(fs);
        c = get_fat(c);
        if (c <= 1 || c >= fs->n_fatent) return fail_closed(fs);
        fs->curr_clust = c;
        fs->fptr += bcs;
        ofs -= bcs;
    }
    fs->fptr += ofs;
    const u32 sect = clust2sect(c);
    if (!sect) return fail_closed(fs);
    fs->dsect = sect + ((fs->fptr / SECTOR_SIZE) & (fs->csize - 1));
    return FR_OK;
}

FRESULT pf_opendir(DIR* dj, const char* path) {
    if (!FatFs) return FR_NOT_ENABLED;
    u8 sfn[12], dir[32];
    dj->fn = sfn;
    bool root;
    FRESULT res = follow_path(dj, dir, path, &root);
    if (res == FR_OK && !root) {
        if (dir[11] & AM_DIR) dj->sclust = ld_word(dir + 26);
        else res = FR_NO_PATH;
    }
    if (res == FR_OK) res = dir_rewind(dj);
    // sfn lives on this stack frame while dj outlives the call, so the pointer must not stay
    // behind.
    dj->fn = nullptr;
    return res == FR_NO_FILE ? FR_NO_PATH : res;
}

namespace {

FRESULT dir_read(DIR* dj, u8* dir) {
    FRESULT res = FR_NO_FILE;
    while (dj->sect) {
        if (!read_entry(dj, dir)) {
            res = FR_DISK_ERR;
            break;
        }
        if (!dir[0]) {
            res = FR_NO_FILE;
            break;
        }
        // Long-name entries carry the volume bit as well, so they are skipped together with
        // labels, deleted entries and the dot entries.
        if (dir[0] != kDeleted && dir[0] != '.' && !(dir[11] & AM_VOL)) return FR_OK;
        res = dir_next(dj);
        if (res != FR_OK) break;
    }
    // A zero sector marks the listing as finished; later calls skip the loop and report the end
    // again until a rewind.
    dj->sect = 0;
    return res;
}

void get_fileinfo(const u8* dir, FILINFO* fno) {
    char* p = fno->fname;
    // FAT stores a leading 0xE5 as 0x05, because 0xE5 itself marks a deleted entry. The result can
    // take 13 bytes: 8, a dot, 3 and the terminator.
    for (int i = 0; i < 8 && dir[i] != ' '; ++i) *p++ = static_cast<char>(i == 0 && dir[i] == 0x05 ? kDeleted : dir[i]);
    if (dir[8] != ' ') {
        *p++ = '.';
        for (int i = 8; i < 11 && dir[i] != ' '; ++i) *p++ = static_cast<char>(dir[i]);
    }
    *p = 0;
    fno->fattrib = dir[11];
    fno->ftime = ld_word(dir + 22);
    fno->fdate = ld_word(dir + 24);
    fno->fsize = ld_dword(dir + 28);
}

}  // namespace

FRESULT pf_readdir(DIR* dj, FILINFO* fno) {
    if (!FatFs) return FR_NOT_ENABLED;
    if (!fno) return dir_rewind(dj);
    u8 dir[32];
    FRESULT res = dir_read(dj, dir);
    // The end of the directory is reported as success with an empty name, so callers must test the
    // name as well as the result. A null fno rewinds instead.
    if (res == FR_NO_FILE) {
        fno->fname[0] = 0;
        return FR_OK;
    }
    if (res != FR_OK) return res;
    get_fileinfo(dir, fno);
    res = dir_next(dj);
    // The entry just copied is valid even when it was the last one, so reaching the end here is
    // held back for the next call.
    if (res == FR_NO_FILE) {
        dj->sect = 0;
        res = FR_OK;
    }
    return res;
}
