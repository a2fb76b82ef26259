// SIGINT and SIGTERM as the power switch: the first turns it off and the
// normal shutdown runs (saves, whole log lines); a second aborts at once.
#pragma once

namespace emu {

class Run;

// Installs the handlers and looks for a signal every few milliseconds of
// virtual time while the run has anything else to do.
void watch_power_signals(Run& run);
// Gives the signals back their default action.
void unwatch_power_signals();

}  // namespace emu
