// The 2.4 GHz radios: the packets on air (--radio-log, with the chip models'
// warnings), a simulated receiver (--receiver, its bound state kept in
// --receiver-state, its events in --rx-log), and the script actions
// `receiver on|off|bind`, `receiver telemetry rssi=N volt1=N volt2=N` and
// `air loss PERCENT`.
#include <strings.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "args.h"
#include "extension.h"
#include "run.h"
#include "sim/board/board.h"
#include "sim/peers/propel_rx.h"
#include "sim/peers/radiolink_rx.h"
#include "sim/peers/redpine_rx.h"

namespace emu {
namespace {

// Simulates a receiver for the radio and logs what passes on air. The options are checked first,
// then accept builds the receiver into g_rx and restores its saved state, attach hooks the logs to
// the board, and finish saves the state and drops the receiver. g_rx is empty when no receiver was
// chosen, and g_state_path is empty when its state is not to be kept. The script actions are
// checked against the options and return steps that use g_rx later, so accept has to run before
// those steps.
std::unique_ptr<sim::Receiver> g_rx;
std::string g_state_path;

// sim::Time counts nanoseconds, and the division drops the remainder: 1999 ns is logged as 1 us.
unsigned long long us_of(sim::Time t) { return t / 1000; }

// NAME[:FORMAT]: the receivers this build simulates and their formats.
Error check_receiver(const std::string& v) {
    static const char* const known[] = {"none", "redpine", "redpine:fast", "redpine:slow", "propel",
                                        "radiolink", "radiolink:surface", "radiolink:air", "radiolink:dumbo"};
    for (const char* k : known)
        if (v == k) return std::nullopt;
    return "--receiver must be redpine[:fast|:slow], radiolink[:surface|:air|:dumbo], propel or none, not '" + v + "'";
}

// Relies on check_receiver for the spelling and on accept for filtering out "none", because
// whatever is neither propel nor radiolink becomes a Redpine. Plain "redpine" and "redpine:fast"
// build the same receiver, as do "radiolink", "radiolink:surface" and "radiolink:air".
std::unique_ptr<sim::Receiver> make_receiver(const std::string& v) {
    if (v == "propel") return std::make_unique<sim::PropelRx>(sim::mcu().sched, sim::board().air);
    if (v.rfind("radiolink", 0) == 0)
        return std::make_unique<sim::RadiolinkRx>(sim::mcu().sched, sim::board().air, v == "radiolink:dumbo");
    return std::make_unique<sim::RedpineRx>(sim::mcu().sched, sim::board().air, v == "redpine:slow");
}

void log_packet(Output& out, const sim::AirPacket& p) {
    // The mask keeps the power to two hex digits, so -1 prints as ff and not ffffffff.
    out.printf("%llu %s ch=%d pwr=%02x", us_of(p.start), p.chip, p.channel, p.power & 0xFF);
    for (uint8_t b : p.bytes) out.printf(" %02x", b);
    out.printf("\n");
}

void save_state() {
    if (!g_rx || g_state_path.empty()) return;
    // Opening the stream truncates the file, so the new state replaces the old one.
    std::ofstream(g_state_path) << g_rx->save() << "\n";
}

// A state file that is missing leaves the receiver unbound; one it cannot
// use is refused before the run.
void load_state(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // An empty file counts as a missing one. A line equal to what the fresh receiver saves has
    // nothing to restore, so load is skipped.
    if (!in || !std::getline(in, line) || line == g_rx->save()) return;
    bool ok = false;
    // load can refuse a line by returning false or by throwing; both leave ok false and end in the
    // same message.
    try {
        ok = g_rx->load(line);
    } catch (const std::exception&) {
    }
    if (ok) return;
    // The text is built before the reset because it asks the receiver for its protocol name. With
    // g_rx empty, save_state then leaves the refused file as it was.
    const std::string why = "--receiver-state " + path + " holds no " + g_rx->protocol() + " receiver state";
    g_rx.reset();
    sim::halt(1, why);
}

// The receiver, with its bound state: a state file it cannot use refuses the run.
void accept(Run& run) {
    g_rx.reset();
    const std::string* which = run.value("--receiver");
    if (!which || *which == "none") return;
    g_rx = make_receiver(*which);
    const std::string* state = run.value("--receiver-state");
    // Without the option the path is cleared, which turns save_state into a no-op.
    g_state_path = state ? *state : "";
    if (state) load_state(*state);
}

void attach(Run& run) {
    sim::Board& b = sim::board();
    Output& radio = run.output("--radio-log");
    if (radio.is_open()) {
        // The callbacks hold a reference to the Output, so it has to outlive the packets and
        // warnings they log. Warning lines start with "#" to tell them from packet lines.
        b.air.observe([&radio](const sim::AirPacket& p) { log_packet(radio, p); });
        const auto warn = [&radio](const std::string& w) { radio.printf("# %llu %s\n", us_of(sim::mcu().now()), w.c_str()); };
        b.cc2500.on_warning(warn);
        b.nrf24l01.on_warning(warn);
    }
    if (!g_rx) return;
    Output& rx = run.output("--rx-log");
    // Hooked whether or not --rx-log is open, since the same callback saves the state.
    g_rx->on_event([&rx](sim::Time t, const std::string& e) {
        rx.printf("%llu %s %s\n", us_of(t), g_rx->protocol(), e.c_str());
        // The event has to begin with "bound", so "unbound" does not match. Saving here keeps a
        // new bind even if finish is not reached.
        if (e.rfind("bound", 0) == 0) save_state();
    });
}

// rssi=N volt1=N volt2=N, each 0..255 (RSSI 0..127), any left out stays 0.
Parsed parse_telemetry(const Args& args, const std::string& receiver) {
    if (receiver.rfind("radiolink", 0) != 0) return Parsed::fail("telemetry needs --receiver radiolink");
    if (receiver == "radiolink:dumbo") return Parsed::fail("the Dumbo format has no telemetry");
    int v[3] = {0, 0, 0};
    static const char* const keys[3] = {"rssi", "volt1", "volt2"};
    // Starts at 1 because args[0] is the word telemetry itself. A key given twice keeps its last
    // value.
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        // For "volt1=90", eq is 5, "volt1" is compared with the keys and k ends at 1. A bare
        // "volt1" matches too, as npos compares the whole word, so the missing "=" needs its own
        // test. That test also keeps k == 3 from indexing keys and v.
        int k = 0;
        while (k < 3 && args[i].compare(0, eq, keys[k])) ++k;
        if (eq == std::string::npos || k == 3)
            return Parsed::fail("needs rssi=N volt1=N volt2=N, not '" + args[i] + "'");
        double n;
        if (auto e = number_arg(args[i].substr(eq + 1), 0, k == 0 ? 127 : 255, keys[k], n)) return Parsed::fail(*e);
        // A fraction is cut off: 12.7 becomes 12.
        v[k] = static_cast<int>(n);
    }
    return {[v](Run&) { g_rx->set_telemetry(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])); }, {}};
}

Parsed parse_receiver(const Args& args, const Options& opt) {
    // Up to four words, for telemetry with its three values; the other verbs are held to one word
    // further down.
    if (auto e = arg_count(args, 1, 4, "on, off, bind or telemetry rssi=N volt1=N volt2=N")) return Parsed::fail(*e);
    const auto it = opt.values.find("--receiver");
    // The steps returned below use g_rx without a null check; this test is what ensures that a
    // receiver was asked for.
    if (it == opt.values.end() || it->second == "none") return Parsed::fail("needs a --receiver");
    const std::string& w = args[0];
    if (!strcasecmp(w.c_str(), "telemetry")) return parse_telemetry(args, it->second);
    if (args.size() > 1) return Parsed::fail("needs on, off or bind alone");
    if (!strcasecmp(w.c_str(), "on")) return {[](Run&) { g_rx->set_power(true); }, {}};
    if (!strcasecmp(w.c_str(), "off")) return {[](Run&) { g_rx->set_power(false); }, {}};
    if (!strcasecmp(w.c_str(), "bind")) return {[](Run&) { g_rx->bind(); }, {}};
    return Parsed::fail("needs on, off, bind or telemetry, not '" + w + "'");
}

Parsed parse_air(const Args& args, const Options&) {
    if (auto e = arg_count(args, 2, 2, "loss PERCENT")) return Parsed::fail(*e);
    if (strcasecmp(args[0].c_str(), "loss")) return Parsed::fail("needs loss PERCENT, not '" + args[0] + "'");
    double pct;
    if (auto e = number_arg(args[1], 0, 100, "loss percentage", pct)) return Parsed::fail(*e);
    // Whole percents, rounded down: 12.5 gives 12, and 0.9 gives no loss.
    const unsigned p = static_cast<unsigned>(pct);
    return {[p](Run&) { sim::board().air.set_loss(p); }, {}};
}

std::vector<std::string> panel() {
    if (!g_rx) return {};
    const sim::Receiver::Link l = g_rx->link();
    char head[80];
    if (!g_rx->bound()) {
        std::snprintf(head, sizeof head, "%s receiver: not bound", g_rx->protocol());
        return {head};
    }
    std::snprintf(head, sizeof head, "%s id %x hop %d, %u packets/s", g_rx->protocol(), l.id, l.hop, l.packets_per_s);
    std::string chans = "last:";
    // Shows the first eight channels at most, fewer if the link has fewer.
    for (size_t c = 0; c < l.channels.size() && c < 8; ++c) chans += " " + std::to_string(l.channels[c]);
    return {head, chans};
}

// Initialising this constant registers the extension at program start.
const bool registered = add_extension({
    .name = "radio",
    .options = {{"--receiver", check_receiver}, {"--receiver-state", nullptr}},
    .outputs = {"--radio-log", "--rx-log"},
    .actions = {{"receiver", parse_receiver}, {"air", parse_air}},
    .accept = accept,
    .attach = attach,
    // The receiver goes with the board it listens on.
    .finish = [](Run&) {
        // Must come before the reset, since save_state does nothing without a receiver.
        save_state();
        g_rx.reset();
    },
    .panel = panel,
});

}  // namespace
}  // namespace emu
