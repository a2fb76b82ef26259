// One emulator run: its options, its output files and the power switch the
// framework, the script and the terminal UI share.
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "options.h"
#include "sim/mcu/scheduler.h"

namespace emu {

class ArmRun;

// An output file named by an option, written as the run goes. Closed (and
// every write a no-op) when the option was not given. A write that fails
// closes it and, while the run is live, ends the run (exit status 1).
class Output {
  public:
    using Marker = std::function<void(Output&, sim::Time, const std::string& text)>;
    Output() = default;
    Output(const Output&) = delete;
    ~Output() { close(); }

    bool is_open() const { return f_ != nullptr; }
    FILE* file() const { return f_; }
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void write(const void* data, size_t n);
    // How `log TEXT` appears here; the default is "# TIME_US log TEXT". A
    // binary format sets a marker that writes nothing.
    void set_marker(Marker m) { marker_ = std::move(m); }
    void mark(sim::Time t, const std::string& text);

  private:
    friend class Run;
    bool open(const std::string& name, const std::string& path);
    // Closes the file; false (and error_ set) when something did not reach it.
    bool close();
    void check();
    std::string failure() const;  // the message for errno
    FILE* f_ = nullptr;
    Marker marker_;
    std::string name_, path_, error_;
    bool live_ = false;
};

class Run {
  public:
    explicit Run(const Options& opt) : opt_(opt) {}
    Run(const Run&) = delete;

    const Options& options() const { return opt_; }
    const std::string* value(const std::string& option) const { return opt_.value(option); }
    // The sink of an output option (closed when the option was not given).
    Output& output(const std::string& option) { return outputs_[option]; }

    // Opens every output option given; on failure removes what it created
    // and returns a message naming the option.
    std::optional<std::string> open_outputs();
    // While live, a failed write ends the run with sim::halt(1, why).
    void set_live(bool on);
    // Closes every output; the first write error of the run, if any.
    std::optional<std::string> close_outputs();
    // A `log` marker line in every open output.
    void mark(const std::string& text);

    // The power switch. Off: the firmware's normal shutdown must release the
    // latch within a grace period, else the run ends as a firmware fault.
    void power_off();
    void power_on();

    // The ARM image's run (--arm); null when the host build runs.
    ArmRun* arm = nullptr;
    // The firmware's 16 output channels as the mixer last wrote them
    // (+-10000 = +-100 %), from whichever build runs.
    static constexpr int kChannels = 16;
    void read_channels(int32_t out[kChannels]) const;
    // The telemetry store as the protocol last wrote it: the value of each
    // id (1..36, and the GPS fields as ids 37..43) and the update marks.
    static constexpr int kTelemetryIds = 44;
    struct TelemetryView {
        int32_t value[kTelemetryIds];
        uint32_t updated[2];
    };
    TelemetryView read_telemetry() const;

  private:
    const Options& opt_;
    std::map<std::string, Output> outputs_;
    sim::Scheduler::Handle grace_;
};

// Virtual time as the logs print it.
std::string seconds_text(sim::Time t);

}  // namespace emu
