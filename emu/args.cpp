/*
 * Turns the words of a script action into checked values or an error text; an empty Error means
 * acceptance.
 */
#include "args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace emu {

Error arg_count(const Args& args, size_t min, size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) return std::string("needs ") + usage;
    return std::nullopt;
}

Error number_arg(const std::string& word, double lo, double hi, const char* what, double& out) {
    char* end = nullptr;
    // strtod reports overflow through errno and never clears it, so an old value would look like a
    // failure.
    errno = 0;
    out = std::strtod(word.c_str(), &end);
    // The check on end refuses trailing characters, as in 12ab. By now out is written, so callers
    // ignore it after an error.
    if (word.empty() || *end || errno || !std::isfinite(out))
        return std::string(what) + " '" + word + "' is not a number";
    if (out < lo || out > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%.10g to %.10g", lo, hi);
        return std::string(what) + " " + word + " is out of range (" + range + ")";
    }
    return std::nullopt;
}

std::string unknown_name(const char* kind, const std::string& word, std::span<const std::string_view> names) {
    std::string s = std::string("unknown ") + kind + " '" + word + "' (one of";
    for (std::string_view n : names) s += " " + std::string(n);
    return s + ")";
}

}  // namespace emu
