#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "sim/spi_flash.h"

namespace emu {
namespace {

struct OptionSpec {
    const char* name;
    const char* arg;  // nullptr: a flag
    const char* help;
};

constexpr OptionSpec kOptions[] = {
    {"--headless", nullptr, "no terminal UI; virtual time runs as fast as the host allows"},
    {"--until", "SECONDS", "turn the power switch off at this virtual time (normal shutdown follows)"},
    {"--uid", "HEX", "the 96-bit unique device id, 24 hex digits (default 0033002a3436510b38373632)"},
    {"--image", "FILE", "the volume, a FAT image the flash chip works on (default tazu.img; created from the default volume when missing)"},
    {"--flash-id", "HEX", "the flash chip's JEDEC id, 6 hex digits (default EF4017, 8 MB), or BF48 for the chip that only answers 0x90"},
    {"--help", nullptr, "show this help"},
};

std::optional<std::string> parse_seconds(const std::string& v, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(v.c_str(), &end);
    if (v.empty() || *end || errno || !std::isfinite(out) || out < 0 || out > 1e6)
        return "--until needs a number of seconds from 0 to 1000000, got '" + v + "'";
    return std::nullopt;
}

std::optional<std::string> parse_uid(const std::string& v, uint32_t uid[3]) {
    const std::string err = "--uid needs exactly 24 hex digits, got '" + v + "'";
    if (v.size() != 24) return err;
    for (int w = 0; w < 3; ++w) {
        uint32_t x = 0;
        for (int i = 0; i < 8; ++i) {
            const char c = v[w * 8 + i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return err;
            x = (x << 4) | static_cast<uint32_t>(d);
        }
        uid[w] = x;
    }
    return std::nullopt;
}

std::optional<std::string> parse_flash_id(const std::string& v, uint32_t& out) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(v.c_str(), &end, 16);
    if ((v.size() != 6 && v.size() != 4) || *end || !sim::flash_chip_for(static_cast<uint32_t>(id)))
        return "--flash-id needs the JEDEC id of a known chip (e.g. EF4017, BF2541, BF2641, C22016, 1F4401, BF48), got '" +
               v + "'";
    out = static_cast<uint32_t>(id);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool has_value = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        const OptionSpec* spec = nullptr;
        for (const auto& o : kOptions)
            if (name == o.name) spec = &o;
        if (!spec) return "unknown option '" + args[i] + "' (see --help)";
        if (spec->arg && !has_value) {
            if (i + 1 >= args.size()) return std::string(spec->name) + " needs a value " + spec->arg;
            value = args[++i];
        } else if (!spec->arg && has_value) {
            return std::string(spec->name) + " takes no value";
        }
        if (name == "--headless") out.headless = true;
        else if (name == "--help") out.help = true;
        else if (name == "--until") {
            double s;
            if (auto e = parse_seconds(value, s)) return e;
            out.until = s;
        } else if (name == "--uid") {
            if (auto e = parse_uid(value, out.uid)) return e;
            out.uid_hex = value;
        } else if (name == "--image") {
            if (value.empty()) return "--image needs a file name";
            out.image = value;
        } else if (name == "--flash-id") {
            if (auto e = parse_flash_id(value, out.flash_id)) return e;
        }
    }
    return std::nullopt;
}

std::string usage() {
    std::string s =
        "usage: tazu-emu [OPTIONS]\n"
        "Runs the Quorvanel transmitter firmware over a simulated tazu transmitter.\n\n";
    for (const auto& o : kOptions) {
        std::string left = std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : "");
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        s += left + o.help + "\n";
    }
    s += "\nExit status: 0 after a normal power-off, 1 for an unusable image or a firmware fault, 2 for bad options.\n";
    return s;
}

}  // namespace emu
