// Faults on demand: `fault hard` raises a hard fault with a known exception
// frame (and plausible return addresses above it), `fault hang` stops thread
// mode at its next preemption point while interrupts run on, so the firmware's
// software watchdog fires. Either way the crash record goes to errors.txt and
// the UART, and the run ends at the hardware watchdog's reset with status 1.
#include <strings.h>

#include "args.h"
#include "extension.h"
#include "sim/mcu/mcu.h"

namespace emu {
namespace {

// R0..R3, R12, LR, PC, xPSR, then two return addresses among other words.
const std::vector<uint32_t> kFrame = {0x00000000, 0x00000001, 0x20000100, 0x00000003, 0x0000000c,
                                      0x08004a2d, 0x08004a40, 0x21000000, 0x20003f00, 0x0800391f,
                                      0x00000000, 0x08003c55};

Parsed parse_fault(const Args& args, const Options&) {
    if (auto e = arg_count(args, 1, 1, "hard or hang")) return Parsed::fail(*e);
    if (!strcasecmp(args[0].c_str(), "hard")) return {[](Run&) { sim::mcu().raise_hard_fault(kFrame); }, {}};
    if (!strcasecmp(args[0].c_str(), "hang")) return {[](Run&) { sim::mcu().hang_thread(); }, {}};
    return Parsed::fail("'" + args[0] + "' is not hard or hang");
}

const bool registered = add_extension({
    .name = "fault",
    .options = {},
    .outputs = {},
    .actions = {{"fault", parse_fault}},
    .attach = {},
    .finish = {},
    .panel = {},
});

}  // namespace
}  // namespace emu
