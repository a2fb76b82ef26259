/*
 * Reads a script file and turns its lines into timed steps before the run starts. read_script
 * loads the text under size limits; parse_script then splits each line, works out its time against
 * the previous line and hands the rest to parse_action, which finds the extension behind the name
 * and lets it check the arguments. An error ends the work at its line, while lines that may never
 * run only add a warning.
 */
#include "script.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "args.h"
#include "catalogue.h"
#include "run.h"

namespace emu {
namespace {

constexpr double kMaxSeconds = 1e6;

std::string lower(std::string s) {
    // tolower is undefined for most negative values, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Args split(const std::string& line) {
    Args words;
    // A '#' cuts the line even inside a word; without one, find gives npos and the whole line is
    // kept.
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// TIME is absolute seconds or "+SECONDS" after the previous line.
std::optional<std::string> parse_time(const std::string& word, sim::Time prev, sim::Time& at) {
    const bool relative = word[0] == '+';
    const std::string digits = relative ? word.substr(1) : word;
    // Only a digit or a dot may start the number, so a second sign, as in '+-1', is refused.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.'))
        return "'" + word + "' is not a time (seconds, or +SECONDS after the previous line)";
    double s;
    if (auto e = number_arg(digits, 0, kMaxSeconds, "time", s)) return *e;
    // Rounded to whole nanoseconds: 1.25 becomes 1250000000. After a line at 2 s, '+0.5' gives 2.5
    // s.
    const sim::Time t = static_cast<sim::Time>(std::llround(s * 1e9));
    at = relative ? prev + t : t;
    // Equal times pass, so several lines can share a moment.
    if (at < prev) return "time " + word + " goes backwards (the previous line is at " + seconds_text(prev) + " s)";
    return std::nullopt;
}

// Why a line will never run, or nothing: `off_at` is the time of a power-off
// that no power-on has followed yet.
std::optional<std::string> never_runs(sim::Time at, const Options& opt, std::optional<sim::Time> off_at) {
    // As the run schedules the power switch for --until.
    const sim::Time until = opt.until ? static_cast<sim::Time>(*opt.until * 1e9) : 0;
    if (opt.until && at > until) return "at " + seconds_text(at) + " s, after --until " + seconds_text(until) + " s: it never runs";
    if (off_at)
        return "at " + seconds_text(at) + " s, after the power-off at " + seconds_text(*off_at) +
               " s with no power-on between: it may never run";
    return std::nullopt;
}

// "power on" / "power off" as the line says it, else nothing.
std::optional<bool> power_line(const Args& words) {
    if (words.size() != 2 || lower(words[0]) != "power") return std::nullopt;
    const std::string how = lower(words[1]);
    if (how == "on") return true;
    if (how == "off") return false;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read_script(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot read '" + path + "': " + std::strerror(errno);
    size_t line = 1, line_bytes = 0, total = 0;
    std::optional<std::string> err;
    char buf[65536];
    for (size_t n; !err && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        for (size_t i = 0; i < n && !err; ++i) {
            const char* why = nullptr;
            // A newline counts towards the total but not towards its line's length.
            if (++total > kMaxScriptBytes) why = "the script is over 16 MB";
            else if (buf[i] == '\n') ++line, line_bytes = 0;
            else if (++line_bytes > kMaxScriptLine) why = "longer than 4096 bytes";
            if (why) err = "line " + std::to_string(line) + ": " + why;
        }
        text.append(buf, n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    if (!err && std::ferror(f)) err = "cannot read '" + path + "': " + std::strerror(errno);
    std::fclose(f);
    return err;
}

Parsed parse_action(Args words, const Options& opt) {
    if (words.empty()) return Parsed::fail("an action is missing");
    const std::string name = lower(words[0]);
    if (!find_action_doc(name.c_str())) return Parsed::fail("unknown action '" + words[0] + "'");
    const ActionImpl* impl = find_action(name);
    if (!impl) return Parsed::fail("'" + name + "' is not available yet (its hardware is not simulated in this build)");
    words.erase(words.begin());
    Parsed p = impl->parse(words, opt);
    // A parser that gives neither a step nor a reason is turned into an error, so no empty step
    // gets into the script.
    if (p.error.empty() && !p.step) p.error = "'" + name + "' did nothing";
    if (!p.error.empty()) p.error = name + ": " + p.error;
    return p;
}

std::optional<std::string> parse_script(const std::string& text, const Options& opt, std::vector<ScriptStep>& out,
                                        std::vector<std::string>& warnings) {
    std::istringstream in(text);
    sim::Time prev = 0;
    std::optional<sim::Time> off_at;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message matches the file.
        ++n;
        Args words = split(line);
        if (words.empty()) continue;
        const std::string where = "line " + std::to_string(n) + ": ";
        sim::Time at = 0;
        if (auto e = parse_time(words[0], prev, at)) return where + *e;
        words.erase(words.begin());
        const std::optional<bool> power = power_line(words);
        // An empty optional differs from true, so ordinary lines and 'power off' are checked and
        // only 'power on' is exempt.
        if (power != true)
            if (auto w = never_runs(at, opt, off_at)) warnings.push_back(where + *w);
        // A 'power off' at 3 s makes the lines after it warn until a 'power on' clears the time;
        // other lines leave off_at alone.
        if (power) off_at = *power ? std::nullopt : std::optional<sim::Time>(at);
        Parsed p = parse_action(std::move(words), opt);
        if (!p.error.empty()) return where + p.error;
        out.push_back({at, std::move(p.step)});
        prev = at;
    }
    return std::nullopt;
}

}  // namespace emu
