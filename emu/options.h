// The emulator's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

struct Options {
    bool headless = false;
    bool help = false;
    std::optional<double> until;   // seconds of virtual time
    std::optional<std::string> uid_hex;
    uint32_t uid[3] = {0x0033002a, 0x3436510b, 0x38373632};
    std::string image = "tazu.img";  // the volume: the flash chip's backing file
    uint32_t flash_id = 0xEF4017;
};

// Parses argv; on a bad option returns an error message naming it.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out);
std::string usage();

}  // namespace emu
