// The pieces of the model file shared by its reader, its writer and the
// layout rules (not for other subsystems).
#pragma once
#include "common.h"
#include "config/ini_writer.h"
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

// The model file's text, in its order; the layout section alone.
void write_model(IniWriter& w);
void write_layout(IniWriter& w);
