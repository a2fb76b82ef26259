// The titles of the pages, by page id; also the names that model files use
// for quick pages.
#include "pages/text/pages.h"

namespace {
constexpr const char* kPageNames[PAGEID_LAST] = {
    "Main page", "Main menu", "Video setup", "Model menu", "Transmitter menu", "USB",
    "About Quorvanel", "Model setup", "Mixer", "Reverse", "D/R & Exp", "Subtrim",
    "Travel adjust", "Throttle curves", "Pitch curves", "Throttle hold", "Gyro sense", "Swash",
    "Fail-safe", "Switch assignment", "Timers", "Telemetry config", "Trims", "Datalog",
    "Main page config", "Transmitter config", "Channel monitor", "Telemetry monitor",
    "Range Test", "XN297 Dump", "External OSD", "Welcome", "", "", "", "", "", "", "", "", "",
    "", "", "",
};
}  // namespace

const char* PAGE_GetName(int i) {
    if (i == PAGEID_MAIN) return "None";
    return i > 0 && i < PAGEID_LAST ? kPageNames[i] : "";
}

int PAGE_GetNumPages(void) { return PAGEID_LAST; }
