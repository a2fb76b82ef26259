// The emulator's script parser on any text: a script is taken whole or
// refused with "line N: why" naming a line it has; the steps it takes are in
// time order, each with an action, and each warning names a line too.
// Nothing is run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/options.h"
#include "emu/script.h"
#include "harness.h"

namespace {

void names_a_line(const std::string& message, const std::string& text) {
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    unsigned long n = 0;
    if (std::sscanf(message.c_str(), "line %lu: ", &n) != 1 || n == 0 || n > lines)
        fuzz::finding("a message names no line of the script: %s", message.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxFile) return -1;
    const std::string text(fuzz::text(data, size));
    const emu::Options options;
    std::vector<emu::ScriptStep> steps;
    std::vector<std::string> warnings;
    if (const auto error = emu::parse_script(text, options, steps, warnings)) {
        names_a_line(*error, text);
        return 0;
    }
    for (const std::string& w : warnings) names_a_line(w, text);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].step) fuzz::finding("step %zu has no action", i);
        if (i && steps[i].at < steps[i - 1].at) fuzz::finding("step %zu goes back in time", i);
    }
    return 0;
}
