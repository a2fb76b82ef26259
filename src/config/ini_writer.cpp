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
// What the file can hold once opened for writing: up to the end of the
// flash sector that holds its last byte. 0 for a missing file, and for one
// whose damaged chain would take the text, or the clearing after it, into
// another file's clusters or round a loop.
u32 room_of(const char* path) {
    tazu_FILE* f = tazu_fopen2(nullptr, path, "r");
    if (!f) return 0;
    const s32 size = fcheck_chain(f) == 0 ? tazu_fseek(f, 0, TAZU_SEEK_END) : 0;
    tazu_fclose(f);
    if (size <= 0) return 0;
    const u32 room = static_cast<u32>(size);
    return room % SECTOR_SIZE ? room | (SECTOR_SIZE - 1) : room;
}
}  // namespace

u8 ini_save(const char* path, void (*write_text)(IniWriter& w)) {
    const u32 room = room_of(path);
    if (!room) return 0;
    IniWriter measure(nullptr, room);
    write_text(measure);
    if (measure.failed()) return 0;
    tazu_FILE* f = tazu_fopen2(nullptr, path, "w");
    if (!f) return 0;
    IniWriter w(f, room);
    write_text(w);
    w.flush();
    // A shorter text than last time must not leave old lines behind it.
    const bool ok = !w.failed() && fempty_tail(f) == 0;
    tazu_fclose(f);
    return ok ? 1 : 0;
}
