// What the stand-ins of the subsystems not built yet were asked to do. The
// tests link recording stand-ins (recording_standins.cpp) in place of the
// firmware's silent ones; each subsystem that lands takes its own out.
#pragma once
#include "common.h"

struct PlaceholderLog {
    // Radio bus.
    int set_switch_result;
    int last_switch;
};

extern PlaceholderLog placeholder_log;
