// The ARM firmware image as the part's flash holds it: the loadable segments
// of a 32-bit little-endian ARM ELF file at their load addresses, and its
// symbol table, so the emulator can find the firmware's variables by name.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim::arm {

struct ElfImage {
    struct Segment {
        uint32_t load_address;  // where it lies in flash (the physical address)
        std::vector<uint8_t> bytes;
    };
    std::vector<Segment> segments;
    std::map<std::string, uint32_t> symbols;

    std::optional<uint32_t> symbol(const std::string& name) const {
        const auto it = symbols.find(name);
        if (it == symbols.end()) return std::nullopt;
        return it->second;
    }
    // A function by its plain name, C or C++ (whatever its parameters), also
    // one of a file's own.
    std::optional<uint32_t> function(const std::string& name) const;
};

// Reads `path`; on failure returns a message naming the file and the reason.
std::optional<std::string> read_elf(const std::string& path, ElfImage& out);

}  // namespace sim::arm
