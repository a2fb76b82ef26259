// Writing an INI file whole or not at all. The firmware never lengthens a file
// past its last flash sector, so a text that does not fit the file's room
// would lose its last sections; the text is therefore measured first, and the
// file is rewritten only when all of it fits.
#pragma once
#include "common.h"

struct tazu_FILE;

// Whole lines, gathered into blocks so the flash is programmed a block at a
// time rather than byte by byte. Without a file it only measures.
class IniWriter {
  public:
    IniWriter(tazu_FILE* f, u32 room) : f_(f), room_(room) {}
    IniWriter(const IniWriter&) = delete;
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Sends the gathered block to the file.
    void flush();
    // A line did not fit the room, or the file took less than it was given.
    bool failed() const { return failed_; }

  private:
    static constexpr u32 kBlock = 128;
    tazu_FILE* f_;
    u32 room_;
    u32 pos_ = 0;
    bool failed_ = false;
    u32 used_ = 0;
    char block_[kBlock];
};

// Rewrites the existing file `path` with the text `write_text` gives, and
// clears what followed the old text. Returns 1; 0 when the file is missing,
// when the text does not fit its room or the file's cluster chain is damaged
// (the file is left as it was) or when a write failed.
u8 ini_save(const char* path, void (*write_text)(IniWriter& w));
