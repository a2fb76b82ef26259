#include "script.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "args.h"
#include "catalogue.h"
#include "run.h"

namespace emu {
namespace {

constexpr double kMaxSeconds = 1e6;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Args split(const std::string& line) {
    Args words;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// TIME is absolute seconds or "+SECONDS" after the previous line.
std::optional<std::string> parse_time(const std::string& word, sim::Time prev, sim::Time& at) {
    const bool relative = word[0] == '+';
    const std::string digits = relative ? word.substr(1) : word;
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.'))
        return "'" + word + "' is not a time (seconds, or +SECONDS after the previous line)";
    double s;
    if (auto e = number_arg(digits, 0, kMaxSeconds, "time", s)) return *e;
    const sim::Time t = static_cast<sim::Time>(std::llround(s * 1e9));
    at = relative ? prev + t : t;
    if (at < prev) return "time " + word + " goes backwards (the previous line is at " + seconds_text(prev) + " s)";
    return std::nullopt;
}

}  // namespace

Parsed parse_action(Args words, const Options& opt) {
    if (words.empty()) return Parsed::fail("an action is missing");
    const std::string name = lower(words[0]);
    if (!find_action_doc(name.c_str())) return Parsed::fail("unknown action '" + words[0] + "'");
    const ActionImpl* impl = find_action(name);
    if (!impl) return Parsed::fail("'" + name + "' is not available yet (its hardware is not simulated in this build)");
    words.erase(words.begin());
    Parsed p = impl->parse(words, opt);
    if (p.error.empty() && !p.step) p.error = "'" + name + "' did nothing";
    if (!p.error.empty()) p.error = name + ": " + p.error;
    return p;
}

std::optional<std::string> parse_script(const std::string& text, const Options& opt, std::vector<ScriptStep>& out) {
    std::istringstream in(text);
    sim::Time prev = 0;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        Args words = split(line);
        if (words.empty()) continue;
        const std::string where = "line " + std::to_string(n) + ": ";
        sim::Time at = 0;
        if (auto e = parse_time(words[0], prev, at)) return where + *e;
        words.erase(words.begin());
        Parsed p = parse_action(std::move(words), opt);
        if (!p.error.empty()) return where + p.error;
        out.push_back({at, std::move(p.step)});
        prev = at;
    }
    return std::nullopt;
}

}  // namespace emu
