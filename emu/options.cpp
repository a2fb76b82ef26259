/*
 * Turns the argument list into an Options, left to right, stopping at the first bad one with a
 * message. parse_options splits each argument and looks it up in the catalogue; flags are settled
 * there, while values pass through check_value, which asks the registered extensions about names
 * it does not handle itself. Registration must therefore be finished before parsing, and OUT may
 * be partly filled when a message comes back.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "catalogue.h"
#include "extension.h"

namespace emu {
namespace {

std::optional<std::string> parse_seconds(const std::string& v, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(v.c_str(), &end);
    // strtod leaves end at the first character it could not use, so '5s' is refused by *end. An
    // empty string would pass that test as 0 and is checked apart; isfinite stops 'nan', which no
    // range comparison would.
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
            // The first digit ends up highest: '0033002a' gives 0x0033002a for its word.
            x = (x << 4) | static_cast<uint32_t>(d);
        }
        uid[w] = x;
    }
    return std::nullopt;
}

bool is_core(const std::string& name) {
    return name == "--headless" || name == "--help" || name == "--until" || name == "--uid" || name == "--script" ||
           name == "--arm";
}

// A documented option whose hardware is not built yet is refused by name.
std::optional<std::string> check_value(const OptionDoc& doc, const std::string& value, Options& out) {
    const std::string name = doc.name;
    if (value.empty()) return name + " needs a non-empty " + doc.arg;
    if (name == "--until") {
        double s;
        if (auto e = parse_seconds(value, s)) return e;
        out.until = s;
    } else if (name == "--uid") {
        if (auto e = parse_uid(value, out.uid)) return e;
    } else if (!is_core(name)) {
        // A value option needs an extension that reads it, an output option one that feeds it; for
        // an output impl stays null and no check runs.
        const OptionImpl* impl = doc.kind == OptionDoc::Value ? find_option(name) : nullptr;
        if (!impl && !(doc.kind == OptionDoc::Output && feeds_output(name)))
            return name + " is not available yet (its hardware is not simulated in this build)";
        if (impl && impl->check)
            if (auto e = impl->check(value)) return e;
    }
    // --until and --uid are stored as well, which is how parse_options notices a second one.
    out.values[name] = value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool has_value = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // Split at the first '=', so '--vcd=a=b' names the file 'a=b'. The value is cut out
            // before name is shortened.
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        const OptionDoc* doc = find_option_doc(name.c_str());
        if (!doc) return "unknown option '" + args[i] + "' (see --help)";
        if (doc->kind == OptionDoc::Flag) {
            if (has_value) return name + " takes no value";
            // Other flags are stored with an empty value, so a non-null value(name) means the flag
            // was given.
            if (name == "--help") out.help = true;
            else if (name == "--headless") out.headless = true;
            else out.values[name] = "";
            continue;
        }
        if (!has_value) {
            if (i + 1 >= args.size()) return name + " needs a value " + doc->arg;
            value = args[++i];
        }
        if (out.values.count(name)) return name + " is given twice";
        if (auto e = check_value(*doc, value, out)) return e;
    }
    // Checked after the loop so the two options may come in either order.
    if (out.value("--cpu-report") && !out.value("--arm")) return "--cpu-report needs --arm FIRMWARE.ELF";
    return std::nullopt;
}

}  // namespace emu
