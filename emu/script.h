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

constexpr size_t kMaxScriptLine = 4096;       // bytes, the newline not counted
constexpr size_t kMaxScriptBytes = 16u << 20;  // a whole script (the messages name both)

// Reads a script file within the bounds above; on failure returns why (with
// the line number where a bound was passed).
std::optional<std::string> read_script(const std::string& path, std::string& text);
// Parses script text; on the first bad line returns "line N: why". Lines
// that can never run (timed after --until, or after a power-off that no
// power-on follows) are accepted, each with a "line N: ..." warning.
std::optional<std::string> parse_script(const std::string& text, const Options& opt, std::vector<ScriptStep>& out,
                                        std::vector<std::string>& warnings);
// Checks one action (as the terminal UI issues them): its step, or a message.
Parsed parse_action(Args words, const Options& opt);

}  // namespace emu
