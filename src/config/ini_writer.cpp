#include "config/ini_writer.h"

#include <stdarg.h>

#include "misc/printf.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {
void count_char(void* ctx, char) { ++*static_cast<u32*>(ctx); }

struct BlockSink {
    char* p;
};
void block_char(void* ctx, char c) { *static_cast<BlockSink*>(ctx)->p++ = c; }
}  // namespace

void IniWriter::line(const char* fmt, ...) {
    if (failed_) return;
    va_list va;
    va_start(va, fmt);
    va_list again;
    va_copy(again, va);
    u32 len = 0;
    tfp_format(&len, count_char, fmt, va);
    // No line of the formats comes near a block's length.
    if (pos_ + len > room_ || len > kBlock) {
        failed_ = true;
    } else if (f_) {
        if (used_ + len > kBlock) flush();
        BlockSink sink{block_ + used_};
        tfp_format(&sink, block_char, fmt, again);
        used_ += len;
    }
    pos_ += len;
    va_end(again);
    va_end(va);
}

void IniWriter::flush() {
    if (!used_ || !f_) return;
    // A long file outlasts the watchdog period in flash programming time.
    CLOCK_ResetWatchdog();
    if (tazu_fwrite(block_, 1, used_, f_) != used_) failed_ = true;
    used_ = 0;
}

namespace {
// What the open file can hold once its size is raised: up to the end of the
// flash sector that holds its last byte.
u32 room_of(tazu_FILE* f) {
    const s32 size = tazu_fseek(f, 0, TAZU_SEEK_END);
    if (size <= 0 || tazu_fseek(f, 0, TAZU_SEEK_SET) != 0) return 0;
    const u32 room = static_cast<u32>(size);
    return room % SECTOR_SIZE ? room | (SECTOR_SIZE - 1) : room;
}

// A frame of its own, so the measuring writer's stack is free again when the
// real one is built.
__attribute__((noinline)) bool fits(u32 room, void (*write_text)(IniWriter& w)) {
    IniWriter measure(nullptr, room);
    write_text(measure);
    return !measure.failed();
}

// The text goes in only when all of it fits and the file's chain is sound: a
// damaged one would take the text, or the clearing after it, into another
// file's clusters or round a loop.
bool save_into(tazu_FILE* f, void (*write_text)(IniWriter& w)) {
    const u32 room = room_of(f);
    if (!room || fcheck_chain(f) != 0 || !fits(room, write_text) || fmaximize(f) != 0) return false;
    IniWriter w(f, room);
    write_text(w);
    w.flush();
    // A shorter text than last time must not leave old lines behind it.
    return !w.failed() && fempty_tail(f) == 0;
}
}  // namespace

u8 ini_save(const char* path, void (*write_text)(IniWriter& w)) {
    tazu_FILE* f = tazu_fopen2(nullptr, path, "r+");
    if (!f) return 0;
    const bool saved = save_into(f, write_text);
    tazu_fclose(f);
    return saved ? 1 : 0;
}
