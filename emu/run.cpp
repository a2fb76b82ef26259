/*
 * Writes the output files, works the power switch and reads the firmware's state for one run.
 * open_outputs opens the files the options name; each later write goes through Output::check,
 * which closes a failed file and keeps its message, so that close_outputs can still report it.
 * set_live decides whether such a failure also halts the run. The channel and telemetry readers
 * give results in the same form whether the ARM image or the host build runs.
 */
#include "run.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "arm_run.h"
#include "catalogue.h"
#include "mixer.h"
#include "telemetry.h"
#include "sim/board/board.h"

namespace emu {
namespace {
constexpr sim::Time kShutdownGrace = sim::ms(10000);

// Markers in the formats that are not line logs: a VCD comment, nothing in
// a WAV file.
void vcd_marker(Output& out, sim::Time, const std::string& text) { out.printf("$comment log %s $end\n", text.c_str()); }
void no_marker(Output&, sim::Time, const std::string&) {}
}

bool Output::open(const std::string& name, const std::string& path) {
    name_ = name;
    path_ = path;
    f_ = std::fopen(path.c_str(), "wb");
    return f_ != nullptr;
}

// Reads errno, so call it straight after the call that failed.
std::string Output::failure() const { return name_ + ": cannot write '" + path_ + "': " + std::strerror(errno); }

bool Output::close() {
    // fclose flushes the last buffered bytes, so an error can first appear here. An earlier error
    // is kept, and a second close does nothing more.
    if (f_ && std::fclose(f_) != 0 && error_.empty()) error_ = failure();
    f_ = nullptr;
    return error_.empty();
}

// A write error shows on the stream once its buffer goes out.
void Output::check() {
    if (!std::ferror(f_)) return;
    // The message is built before fclose can change errno; f_ is then cleared so later writes
    // return at once.
    error_ = failure();
    std::fclose(f_);
    f_ = nullptr;
    if (live_) sim::halt(1, error_);
}

void Output::printf(const char* fmt, ...) {
    if (!f_) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f_, fmt, ap);
    va_end(ap);
    check();
}

void Output::write(const void* data, size_t n) {
    if (!f_) return;
    std::fwrite(data, 1, n, f_);
    check();
}

// Time is in nanoseconds, so 1250000000 appears as 1250000 microseconds in the default form.
void Output::mark(sim::Time t, const std::string& text) {
    if (!f_) return;
    if (marker_) marker_(*this, t, text);
    else printf("# %llu log %s\n", static_cast<unsigned long long>(t / 1000), text.c_str());
}

// Every output path is tried before any is truncated, so a bad one leaves
// the logs of an earlier run as they were.
std::optional<std::string> Run::open_outputs() {
    std::vector<std::string> created;
    std::optional<std::string> refused;
    for (const OptionDoc& doc : option_docs()) {
        const std::string* path = doc.kind == OptionDoc::Output ? value(doc.name) : nullptr;
        if (!path || refused) continue;
        // Has to be asked before the open below, which creates the file; only files made here are
        // unlinked on refusal.
        const bool existed = access(path->c_str(), F_OK) == 0;
        // There is no O_TRUNC, as this pass only tries whether the path can be written.
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT, 0666);
        if (fd < 0) refused = std::string(doc.name) + ": cannot write '" + *path + "': " + std::strerror(errno);
        else ::close(fd);
        if (fd >= 0 && !existed) created.push_back(*path);
    }
    for (const OptionDoc& doc : option_docs()) {
        const std::string* path = doc.kind == OptionDoc::Output ? value(doc.name) : nullptr;
        if (!path || refused) continue;
        Output& out = outputs_[doc.name];
        if (!std::strcmp(doc.name, "--vcd")) out.set_marker(vcd_marker);
        if (!std::strcmp(doc.name, "--audio")) out.set_marker(no_marker);
        if (!out.open(doc.name, *path)) refused = out.failure();
    }
    if (!refused) return std::nullopt;
    close_outputs();
    for (const std::string& p : created) unlink(p.c_str());
    return refused;
}

// Reaches just the entries already in the map, so call it after open_outputs.
void Run::set_live(bool on) {
    for (auto& [name, out] : outputs_) out.live_ = on;
}

std::optional<std::string> Run::close_outputs() {
    std::optional<std::string> first;
    for (auto& [name, out] : outputs_)
        if (!out.close() && !first) first = out.error_;
    return first;
}

void Run::mark(const std::string& text) {
    for (auto& [name, out] : outputs_) out.mark(sim::mcu().now(), text);
}

void Run::power_off() {
    sim::board().set_power_switch(false);
    // A deadline already running is kept: off at 5 s and again at 8 s still faults at 15 s.
    if (grace_.armed()) return;
    grace_ = sim::mcu().sched.at(sim::mcu().now() + kShutdownGrace, [] {
        sim::halt(1, "firmware fault: the power latch was not released after the power switch went off");
    });
}

void Run::power_on() {
    // Without the cancel, the old deadline would halt a run that has its power back.
    sim::mcu().sched.cancel(grace_);
    sim::board().set_power_switch(true);
}

// Callers size their arrays with kChannels, and the copy below fills one from the firmware's own
// array.
static_assert(Run::kChannels == NUM_OUT_CHANNELS);

void Run::read_channels(int32_t out[kChannels]) const {
    if (arm) arm->channels(out);
    else std::copy(std::begin(Channels), std::end(Channels), out);
}

Run::TelemetryView Run::read_telemetry() const {
    // Both builds are read as raw bytes at the host's offsets, so the ARM build must lay Telemetry
    // out the same way.
    uint8_t raw[sizeof(Telemetry)];
    if (arm) arm->telemetry(raw, sizeof raw);
    else std::memcpy(raw, &Telemetry, sizeof raw);
    const auto field = [&raw](size_t offset, size_t bytes) {
        // Starting from zero lets the 1- and 2-byte fields widen without sign extension.
        uint32_t v = 0;
        std::memcpy(&v, raw + offset, bytes);  // both builds are little-endian
        return v;
    };
    TelemetryView t{};
    // 44 ids leave 37 for TELEM_VALUES: ids 1 to 36 come from value, 37 to 43 from the GPS fields,
    // and id 0 stays zero.
    static_assert(kTelemetryIds == TELEM_VALUES + 7);
    for (int id = 1; id < TELEM_VALUES; ++id) t.value[id] = static_cast<int32_t>(field(offsetof(struct Telemetry, value) + 4 * id, 4));
    const size_t gps = offsetof(struct Telemetry, gps);
    // The order here sets the ids: latitude is 37, heading 43.
    const struct {
        size_t offset, bytes;
    } gps_fields[7] = {{offsetof(struct gps, latitude), 4}, {offsetof(struct gps, longitude), 4},
                       {offsetof(struct gps, altitude), 4}, {offsetof(struct gps, velocity), 4},
                       {offsetof(struct gps, time), 4},     {offsetof(struct gps, satcount), 1},
                       {offsetof(struct gps, heading), 2}};
    for (int i = 0; i < 7; ++i)
        t.value[TELEM_VALUES + i] = static_cast<int32_t>(field(gps + gps_fields[i].offset, gps_fields[i].bytes));
    t.updated[0] = field(offsetof(struct Telemetry, updated), 4);
    t.updated[1] = field(offsetof(struct Telemetry, updated) + 4, 4);
    return t;
}

std::string seconds_text(sim::Time t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(t) / 1e9);
    return buf;
}

}  // namespace emu
