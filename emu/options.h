// The emulator's command line: parsed and checked before anything runs.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emu {

struct Options {
    bool headless = false;
    bool help = false;
    std::optional<double> until;  // seconds of virtual time
    uint32_t uid[3] = {0x0033002a, 0x3436510b, 0x38373632};
    // Every option given with a value (outputs and extension options too).
    std::map<std::string, std::string> values;

    const std::string* value(const std::string& name) const {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Parses argv; on a bad option returns a message naming it.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out);
std::string usage();

}  // namespace emu
