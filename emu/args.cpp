#include "args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace emu {

Error arg_count(const Args& args, size_t min, size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) return std::string("needs ") + usage;
    return std::nullopt;
}

Error number_arg(const std::string& word, double lo, double hi, const char* what, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(word.c_str(), &end);
    if (word.empty() || *end || errno || !std::isfinite(out))
        return std::string(what) + " '" + word + "' is not a number";
    if (out < lo || out > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%.10g to %.10g", lo, hi);
        return std::string(what) + " " + word + " is out of range (" + range + ")";
    }
    return std::nullopt;
}

int name_index(const std::string& word, std::span<const char* const> names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (!strcasecmp(word.c_str(), names[i])) return static_cast<int>(i);
    return -1;
}

std::string unknown_name(const char* kind, const std::string& word, std::span<const char* const> names) {
    std::string s = std::string("unknown ") + kind + " '" + word + "' (one of";
    for (const char* n : names) s += std::string(" ") + n;
    return s + ")";
}

}  // namespace emu
