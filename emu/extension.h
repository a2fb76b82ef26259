// How a piece of simulated hardware plugs into the emulator: the options it
// reads, the outputs it feeds, the script actions it performs and the panel
// it shows in the terminal UI. Each subsystem registers one Extension from its
// own file (emu/ext_<subsystem>.cpp) with a static registrar:
//
//   const bool registered = emu::add_extension({ .name = "inputs", ... });
//
// The command line and the script language are fixed in the catalogue
// (catalogue.cpp); an extension only supplies what stands behind a name.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/mcu/scheduler.h"

namespace emu {

struct Options;
class Run;

using Error = std::optional<std::string>;
using Args = std::vector<std::string>;

// What an action does at its time, inside the simulated run.
using Step = std::function<void(Run&)>;

// The result of checking an action's arguments before the run: a step to
// schedule, or a message (the framework adds the script line).
struct Parsed {
    Step step;
    std::string error;
    static Parsed fail(std::string why) { return {nullptr, std::move(why)}; }
};

struct ActionImpl {
    const char* name;  // lower case, as the catalogue lists it
    // Checks ARGS (the words after the action name) before the run.
    std::function<Parsed(const Args& args, const Options& opt)> parse;
};

struct OptionImpl {
    const char* name;  // "--flash-id"
    // Checks the value before anything runs; returns a message naming the
    // option when it is bad. Null: any value is accepted.
    std::function<Error(const std::string& value)> check;
};

struct Extension {
    const char* name;
    std::vector<OptionImpl> options;   // value options it reads from Run::value
    std::vector<const char*> outputs;  // output options it feeds (Run::output)
    std::vector<ActionImpl> actions;
    // After the board is powered, before any output is opened: take the
    // inputs that can refuse the run (the image). May call sim::halt(1, why).
    std::function<void(Run&)> accept;
    // After the outputs are opened, before the firmware starts: attach models
    // and observers.
    std::function<void(Run&)> attach;
    // When the run ends, before the outputs are closed (final VCD time, WAV
    // header sizes).
    std::function<void(Run&)> finish;
    // Lines for the terminal UI (e.g. the protocol output summary).
    std::function<std::vector<std::string>()> panel;
};

bool add_extension(Extension e);
const std::vector<Extension>& extensions();

// Lookups over every registered extension.
const ActionImpl* find_action(const std::string& lower_name);
const OptionImpl* find_option(const std::string& name);
bool feeds_output(const std::string& name);

}  // namespace emu
