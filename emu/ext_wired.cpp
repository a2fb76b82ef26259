// The terminal UI's protocol line for the wired protocols: the frame rate on
// the module-port UART and the first channels of the last frame, decoded.
#include <cstdio>
#include <deque>

#include "extension.h"
#include "sim/mcu/mcu.h"
#include "sim/observers/wired_frames.h"

namespace emu {
namespace {

constexpr size_t kShownChannels = 8;

struct Watch {
    std::deque<sim::Time> recent;  // frame times of the last second
    std::optional<sim::WiredFrame> last;
};
Watch g_watch;

void on_frame(sim::Time t, const std::vector<uint8_t>& bytes) {
    auto frame = sim::decode_wired_frame(bytes);
    if (!frame) return;
    g_watch.last = std::move(frame);
    g_watch.recent.push_back(t);
}

std::vector<std::string> panel() {
    const sim::Time now = sim::mcu().now();
    while (!g_watch.recent.empty() && g_watch.recent.front() + sim::ms(1000) < now) g_watch.recent.pop_front();
    if (!g_watch.last || g_watch.recent.empty()) return {};
    char head[64];
    std::snprintf(head, sizeof head, "%s %zu frames/s", g_watch.last->protocol, g_watch.recent.size());
    std::string chans = "last %:";
    const std::vector<int>& p = g_watch.last->percent;
    for (size_t c = 0; c < p.size() && c < kShownChannels; ++c) chans += " " + std::to_string(p[c]);
    return {head, chans};
}

const bool registered = add_extension({
    .name = "wired",
    .options = {},
    .outputs = {},
    .actions = {},
    .accept = {},
    .attach = [](Run&) {
        g_watch = {};
        sim::mcu().usart1.on_frame(on_frame);
    },
    .finish = {},
    .panel = panel,
});

}  // namespace
}  // namespace emu
