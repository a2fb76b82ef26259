// The pieces of the model file shared by its reader, its writer and the
// layout rules (not for other subsystems).
#pragma once
#include "common.h"
#include "config/model.h"

struct tazu_FILE;

// State of one read of a model or template file.
struct ModelReadState {
    u8 auto_map;           // the file asks for channels in its own order
    struct Mixer* mixer;   // the line most recently started by "src"
    bool dropped;          // that line was left out: no free slot, or a name matched nothing
};

// A free mixer slot as a clear of the record leaves it.
void clear_mixer(struct Mixer& m);

// Handlers for the INI reader; user is a ModelReadState (unused by the
// layout handler).
int model_ini_handler(void* user, const char* section, const char* name, const char* value);
int layout_ini_handler(void* user, const char* section, const char* name, const char* value);

// Writes whole lines only: a line that would not fit in the file's room is
// dropped together with everything after it. Lines are gathered into blocks,
// so the flash is programmed a block at a time rather than byte by byte.
class ModelWriter {
  public:
    explicit ModelWriter(tazu_FILE* f);
    ModelWriter(const ModelWriter&) = delete;
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    bool full() const { return full_; }

  private:
    static constexpr u32 kBlock = 128;
    tazu_FILE* f_;
    u32 room_;
    u32 pos_ = 0;
    bool full_ = false;
    u32 used_ = 0;
    char block_[kBlock];
};

void write_model(ModelWriter& w);
void write_layout(ModelWriter& w);
