// Scripted actions (--script): one `TIME ACTION ARGS...` a line, checked as a
// whole before the run starts.
#pragma once
#include <string>
#include <vector>

#include "extension.h"
#include "options.h"

namespace emu {

struct ScriptStep {
    sim::Time at;
    Step step;
};

// Parses script text; on the first bad line returns "line N: why".
std::optional<std::string> parse_script(const std::string& text, const Options& opt, std::vector<ScriptStep>& out);
// Checks one action (as the terminal UI issues them): its step, or a message.
Parsed parse_action(Args words, const Options& opt);

}  // namespace emu
