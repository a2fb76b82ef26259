// Sound: --audio, a WAV recording of the buzzer pin PA1.
#include <cstdio>
#include <memory>

#include "extension.h"
#include "run.h"
#include "sim/observers/wav.h"

namespace emu {
namespace {

std::unique_ptr<sim::WavRecorder> g_wav;

void attach(Run& run) {
    if (Output& audio = run.output("--audio"); audio.is_open())
        g_wav = std::make_unique<sim::WavRecorder>(sim::mcu(), 0, 1, audio.file());
}

void finish(Run&) {
    if (g_wav) g_wav->finish();
    g_wav.reset();
}

const bool registered = add_extension({
    .name = "sound",
    .options = {},
    .outputs = {"--audio"},
    .actions = {},
    .attach = attach,
    .finish = finish,
    .panel = nullptr,
});

}  // namespace
}  // namespace emu
