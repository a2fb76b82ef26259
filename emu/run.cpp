#include "run.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <cstring>
#include <unistd.h>

#include "arm_run.h"
#include "catalogue.h"
#include "mixer.h"
#include "sim/board/board.h"

namespace emu {
namespace {
constexpr sim::Time kShutdownGrace = sim::ms(10000);

// Markers in the formats that are not line logs: a VCD comment, nothing in
// a WAV file.
void vcd_marker(Output& out, sim::Time, const std::string& text) { out.printf("$comment log %s $end\n", text.c_str()); }
void no_marker(Output&, sim::Time, const std::string&) {}
}

bool Output::open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "wb");
    return f_ != nullptr;
}

void Output::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void Output::printf(const char* fmt, ...) {
    if (!f_) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f_, fmt, ap);
    va_end(ap);
}

void Output::write(const void* data, size_t n) {
    if (f_) std::fwrite(data, 1, n, f_);
}

void Output::mark(sim::Time t, const std::string& text) {
    if (!f_) return;
    if (marker_) marker_(*this, t, text);
    else printf("# %llu log %s\n", static_cast<unsigned long long>(t / 1000), text.c_str());
}

std::optional<std::string> Run::open_outputs() {
    std::vector<std::string> created;
    for (const OptionDoc& doc : option_docs()) {
        const std::string* path = doc.kind == OptionDoc::Output ? value(doc.name) : nullptr;
        if (!path) continue;
        Output& out = outputs_[doc.name];
        if (!std::strcmp(doc.name, "--vcd")) out.set_marker(vcd_marker);
        if (!std::strcmp(doc.name, "--audio")) out.set_marker(no_marker);
        if (!out.open(*path)) {
            close_outputs();
            for (const std::string& p : created) unlink(p.c_str());
            return std::string(doc.name) + ": cannot write '" + *path + "'";
        }
        created.push_back(*path);
    }
    return std::nullopt;
}

void Run::close_outputs() {
    for (auto& [name, out] : outputs_) out.close();
}

void Run::mark(const std::string& text) {
    for (auto& [name, out] : outputs_) out.mark(sim::mcu().now(), text);
}

void Run::power_off() {
    sim::board().set_power_switch(false);
    if (grace_.armed()) return;
    grace_ = sim::mcu().sched.at(sim::mcu().now() + kShutdownGrace, [] {
        sim::halt(1, "firmware fault: the power latch was not released after the power switch went off");
    });
}

void Run::power_on() {
    sim::mcu().sched.cancel(grace_);
    sim::board().set_power_switch(true);
}

static_assert(Run::kChannels == NUM_OUT_CHANNELS);

void Run::read_channels(int32_t out[kChannels]) const {
    if (arm) arm->channels(out);
    else std::copy(std::begin(Channels), std::end(Channels), out);
}

std::string seconds_text(sim::Time t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(t) / 1e9);
    return buf;
}

}  // namespace emu
