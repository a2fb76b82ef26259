// The trainer port: `ppm-in CENTRE_US,...` plugs a trainer transmitter's PPM
// stream (22.5 ms frames) into PA9, `ppm-in off` unplugs it.
#include <strings.h>

#include <cmath>
#include <sstream>

#include "args.h"
#include "extension.h"
#include "sim/board/board.h"

namespace emu {
namespace {

// Turns a comma-separated list of pulse widths into a step that feeds the board's trainer port,
// checking the whole list before the run so that a bad one is refused early.
constexpr double kMinWidthUs = 500, kMaxWidthUs = 2500;
constexpr size_t kMaxChannels = 16;

Parsed parse_ppm_in(const Args& args, const Options&) {
    if (auto e = arg_count(args, 1, 1, "CENTRE_US,... or off")) return Parsed::fail(*e);
    if (!strcasecmp(args[0].c_str(), "off")) return {[](Run&) { sim::board().trainer.stop(); }, {}};
    std::vector<uint16_t> widths;
    std::stringstream list(args[0]);
    for (std::string word; std::getline(list, word, ',');) {
        double us;
        if (auto e = number_arg(word, kMinWidthUs, kMaxWidthUs, "pulse width", us)) return Parsed::fail(*e);
        // number_arg accepts fractions, so 1500.5 is refused here; what passes fits uint16_t
        // exactly.
        if (us != std::floor(us)) return Parsed::fail("pulse width " + word + " is not a whole number of microseconds");
        widths.push_back(static_cast<uint16_t>(us));
    }
    // getline yields no empty word after a final comma, so "1500," would pass as one channel
    // without the second test. The first test keeps back() off an empty string.
    if (widths.empty() || args[0].back() == ',') return Parsed::fail("needs CENTRE_US,... or off");
    if (widths.size() > kMaxChannels) return Parsed::fail("at most 16 channels");
    return {[widths](Run&) { sim::board().trainer.set_channels(widths); }, {}};
}

const bool registered = add_extension({
    .name = "trainer",
    .options = {},
    .outputs = {},
    .actions = {{"ppm-in", parse_ppm_in}},
    .accept = {},
    .attach = {},
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu
