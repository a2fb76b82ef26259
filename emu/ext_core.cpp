// What the emulator does without any other subsystem: the power switch, the
// screen dump (--screen), log markers, and the firmware's dialog texts (its
// trace port messages) as lines on stderr.
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "args.h"
#include "extension.h"
#include "run.h"
#include "sim/board/board.h"

namespace emu {
namespace {

void dump_screen(Run& run) {
    Output& out = run.output("--screen");
    out.printf("@ %s\n", seconds_text(sim::mcu().now()).c_str());
    for (const std::string& line : sim::board().display.text()) out.printf("%s\n", line.c_str());
}

// A dialog text is a few short lines: on stderr it is one.
void print_dialog(const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "tazu-emu: dialog at %s s: %s\n", seconds_text(sim::mcu().now()).c_str(), line.c_str());
}

Parsed parse_power(const Args& args, const Options&) {
    if (auto e = arg_count(args, 1, 1, "off or on")) return Parsed::fail(*e);
    if (!strcasecmp(args[0].c_str(), "off")) return {[](Run& r) { r.power_off(); }, {}};
    if (!strcasecmp(args[0].c_str(), "on")) return {[](Run& r) { r.power_on(); }, {}};
    return Parsed::fail("needs off or on, got '" + args[0] + "'");
}

Parsed parse_screen(const Args& args, const Options& opt) {
    if (auto e = arg_count(args, 0, 0, "no arguments")) return Parsed::fail(*e);
    if (!opt.value("--screen")) return Parsed::fail("writes to --screen FILE, which is not given");
    return {dump_screen, {}};
}

Parsed parse_log(const Args& args, const Options&) {
    std::string text;
    for (const std::string& w : args) text += (text.empty() ? "" : " ") + w;
    return {[text](Run& r) { r.mark(text); }, {}};
}

const bool registered = add_extension({
    .name = "core",
    .options = {},
    .outputs = {"--screen"},
    .actions = {{"power", parse_power}, {"screen", parse_screen}, {"log", parse_log}},
    .accept = {},
    .attach = [](Run&) { sim::mcu().itm.listen(print_dialog); },
    .finish = [](Run& r) {
        if (r.output("--screen").is_open()) dump_screen(r);
    },
    .panel = {},
});

}  // namespace
}  // namespace emu
