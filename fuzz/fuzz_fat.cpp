// The FAT layer on damaged volumes: a sound FAT12 or FAT16 volume, patched in
// its first 64 KB (boot sector, FATs, root directory, first folders) by the
// input, then mounted, listed, read, sought in, rewritten and cleared as the
// input says. Every program and erase of a write must land in a cluster of
// that file's own chain (within its size) that has a single way in, or in
// the size field of its directory entry; no sector is erased twice in one
// write. Input: flags, patch count, patches (offset u16, length, bytes),
// then operations (kind, argument, value u16).
#include <cstring>
#include <set>
#include <string>

#include "config/ini_writer.h"
#include "harness.h"
#include "ram_flash.h"
#include "target/drivers/filesystems/file.h"

namespace {

using fuzz::FlashOp;
using fuzz::kSector;

const std::string kModel(5000, 'm'), kConfig(9000, 'c'), kBig(20000, 'b');
const std::vector<fuzz::VolumeFile> kFiles = {
    {"tx.ini", "mode=2\n"},          {"models/model1.ini", kModel}, {"models/model2.ini", "name=x\n"},
    {"media/config.ini", kConfig},   {"big.bin", kBig},             {"media/empty.txt", ""},
};
const char* const kPaths[] = {"tx.ini", "models/model1.ini", "models/model2.ini", "media/config.ini",
                              "big.bin", "media/empty.txt", "models", "nofile.txt", "media/sub/deep.ini"};
const char* const kFolders[] = {"", "models", "media", "media/sub", "tx.ini"};
constexpr uint32_t kPatchedBytes = 0x10000;
constexpr unsigned kMaxOps = 24;
constexpr uint32_t kChipBytes = 4096u * kSector;

// The input, read front to back; zeros once it runs out.
struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

// What a write may touch, worked out from the chip before the write, over
// the geometry the firmware mounted and the entry it opened.
class WriteCheck {
  public:
    explicit WriteCheck(const tazu_FILE& f) : f_(f) {
        allowed_size_field_ = f.dir_entry + 28;
        const uint8_t* e = fuzz::ram_flash_bytes() + f.dir_entry;
        uint32_t size = static_cast<uint32_t>(e[28] | e[29] << 8 | e[30] << 16 | e[31] << 24);
        if (!size) return;
        size |= kSector - 1;
        const uint64_t cluster_bytes = uint64_t{f.csize} * kSector;
        const uint64_t clusters = (uint64_t{size} + cluster_bytes) / cluster_bytes;
        count_ways_in();
        std::set<uint32_t> seen;
        uint32_t c = static_cast<uint16_t>(e[26] | e[27] << 8);
        for (uint64_t i = 0; i < clusters && c >= 2 && c < f.n_fatent && seen.insert(c).second; ++i) {
            if (ways_in_[c] + (c == f.org_clust) == 1)
                for (uint32_t s = 0; s < f.csize; ++s) sectors_.insert(f.database + (c - 2) * f.csize + s);
            c = entry(c);
        }
    }

    void operator()(const FlashOp& op) {
        if (!op.erase && op.address >= allowed_size_field_ && op.address + op.length <= allowed_size_field_ + 4) return;
        for (uint32_t s = op.address / kSector; s <= (op.address + op.length - 1) / kSector; ++s)
            if (!sectors_.count(s))
                fuzz::finding("%s of %u bytes at 0x%08x: sector %u is not the open file's own", op.erase ? "erase" : "program",
                              op.length, op.address, s);
        if (op.erase && !erased_.insert(op.address / kSector).second)
            fuzz::finding("sector %u erased twice in one write", op.address / kSector);
    }

  private:
    uint32_t entry(uint32_t c) const { return fuzz::fat_entry(f_.fatbase, f_.fs_type == FS_FAT12, c); }
    // FAT entries leading into each cluster (the directory entry not counted).
    void count_ways_in() {
        ways_in_.assign(f_.n_fatent, 0);
        for (uint32_t e = 2; e < f_.n_fatent; ++e)
            if (const uint32_t to = entry(e); to < f_.n_fatent) ++ways_in_[to];
    }

    const tazu_FILE& f_;
    uint32_t allowed_size_field_;
    std::vector<unsigned> ways_in_;
    std::set<uint32_t> sectors_;
    std::set<uint32_t> erased_;
};

void watch(WriteCheck& check) {
    fuzz::watch_ram_flash([&check](const FlashOp& op) { check(op); });
}

void list(const char* folder) {
    if (!FS_OpenDir(folder)) return;
    char name[13];
    // A folder has at most one cluster chain's entries; one that never ends
    // would hang the file list.
    for (unsigned n = 0; FS_ReadDir(name); ++n)
        if (n > kChipBytes / 32) fuzz::finding("listing %s does not end", folder);
    FS_CloseDir();
}

void read_all(tazu_FILE* f, uint16_t chunk) {
    static uint8_t buffer[0x10000];
    const size_t n = chunk ? chunk : 1;
    uint64_t total = 0;
    while (const size_t got = tazu_fread(buffer, 1, n, f)) {
        if (got > n) fuzz::finding("read %zu bytes into %zu", got, n);
        total += got;
        if (total > kChipBytes) fuzz::finding("a file read gave more bytes than the chip holds");
    }
}

unsigned save_lines;
void write_lines(IniWriter& w) {
    for (unsigned i = 0; i < save_lines; ++i) w.line("key%u=%u\n", i, i * 7919u);
}

// A raw rewrite as the savers do it: raise the size, check the chain, write,
// clear the tail.
void rewrite(tazu_FILE* f, uint16_t length) {
    static const std::string text(0x10000, 'w');
    WriteCheck check(*f);
    watch(check);
    if (fmaximize(f) == 0 && fcheck_chain(f) == 0) {
        tazu_fwrite(text.data(), 1, length, f);
        fempty_tail(f);
    }
    fuzz::watch_ram_flash(nullptr);
}

void clear(tazu_FILE* f) {
    WriteCheck check(*f);
    watch(check);
    fempty(f);
    fuzz::watch_ram_flash(nullptr);
}

void save(const char* path, uint16_t lines) {
    tazu_FILE* f = tazu_fopen2(nullptr, path, "r");
    if (!f) return;
    WriteCheck check(*f);
    tazu_fclose(f);
    save_lines = lines % 2048;
    watch(check);
    ini_save(path, write_lines);
    fuzz::watch_ram_flash(nullptr);
}

void run(uint8_t kind, uint8_t arg, uint16_t value) {
    const char* path = kPaths[arg % (sizeof kPaths / sizeof kPaths[0])];
    if (kind % 6 == 0) return list(kFolders[arg % (sizeof kFolders / sizeof kFolders[0])]);
    if (kind % 6 == 5) return save(path, value);
    tazu_FILE* f = tazu_fopen2(nullptr, path, kind & 0x80 ? "w" : "r");
    if (!f) return;
    switch (kind % 6) {
    case 1: read_all(f, value); break;
    case 2:
        if (tazu_fseek(f, static_cast<int16_t>(value) * 64, kind / 6 % 3) >= 0) read_all(f, 512);
        break;
    case 3: rewrite(f, value); break;
    case 4: clear(f); break;
    }
    tazu_fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const uint8_t flags = in.byte();
    fuzz::Geometry g;
    if (!fuzz::boot(flags & 1 ? fuzz::Fat::fat16 : fuzz::Fat::fat12, kFiles, &g))
        fuzz::finding("the sound volume did not mount");
    for (unsigned patches = in.byte(); patches && in.left; --patches) {
        const uint16_t at = in.word();
        uint8_t bytes[256];
        const unsigned n = in.byte();
        for (unsigned i = 0; i < n; ++i) bytes[i] = in.byte();
        fuzz::ram_flash_put(at, bytes, std::min<uint32_t>(n, kPatchedBytes - at));
    }
    std::memset(&drive[0], 0, sizeof drive[0]);
    if (!FS_Init()) return 0;
    for (unsigned ops = 0; ops < kMaxOps && in.left; ++ops) {
        const uint8_t kind = in.byte(), arg = in.byte();
        run(kind, arg, in.word());
    }
    return 0;
}
