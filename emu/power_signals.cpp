#include "power_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "run.h"
#include "sim/board/board.h"

namespace emu {
namespace {

constexpr sim::Time kLookEvery = sim::ms(20);

volatile std::sig_atomic_t g_signal = 0;

void on_signal(int sig) {
    if (g_signal) {
        // The second one: the user wants out now, shutdown or not.
        static const char msg[] = "\ntazu-emu: aborted\n";
        (void)!::write(STDERR_FILENO, msg, sizeof msg - 1);
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signal = sig;
}

void look(Run& run) {
    if (g_signal > 0) {
        std::fprintf(stderr, "tazu-emu: %s at %s s: power switch off (again to abort)\n",
                     g_signal == SIGINT ? "SIGINT" : "SIGTERM", seconds_text(sim::mcu().now()).c_str());
        g_signal = -1;  // seen; the next one aborts
        run.power_off();
    }
    // Only while something else is due: a run that waits for nothing must
    // still end as the fault it is.
    sim::Scheduler& q = sim::mcu().sched;
    if (q.next_time()) q.at(q.now() + kLookEvery, [&run] { look(run); });
}

}  // namespace

void watch_power_signals(Run& run) {
    g_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sim::Scheduler& q = sim::mcu().sched;
    q.at(q.now() + kLookEvery, [&run] { look(run); });
}

void unwatch_power_signals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace emu
