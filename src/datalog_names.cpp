// The data-log selection of the model and the names of its items and rates.
#include "config/model.h"
#include "datalog.h"
#include "inputs.h"
#include "telemetry.h"
#include "timer.h"

namespace {
constexpr const char* kRateNames[DLOG_RATE_LAST] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};
constexpr const char* kGpsNames[] = {"GPS Coords", "GPS Alt.", "GPS Speed", "GPS Time"};
}  // namespace

// Item 42 is bit 2 of byte 5. Only the model's selection changes here; the running segment keeps
// its layout until DATALOG_UpdateState has asked for a new header.
void DATALOG_ApplyMask(unsigned item, int set) {
    if (item >= DLOG_LAST) return;
    const u8 bit = static_cast<u8>(1u << (item % 8));
    if (set) Model.datalog.source[item / 8] |= bit;
    else Model.datalog.source[item / 8] &= static_cast<u8>(~bit);
}

// Ranges are tested from the top down, so each test needs only its lower bound and timers remain
// for items 0 to 3. GPS names are constants and leave text untouched: use the returned pointer,
// not the buffer.
const char* DATALOG_Source(char* text, unsigned item) {
    if (item >= DLOG_GPSLOC) return item < DLOG_LAST ? kGpsNames[item - DLOG_GPSLOC] : "";
    if (item >= DLOG_INPUTS) return INPUT_SourceName(text, static_cast<u8>(item - DLOG_INPUTS + 1));
    if (item >= DLOG_TELEMETRY) {
        const char* name = TELEMETRY_Name(text, static_cast<int>(item - DLOG_TELEMETRY + 1));
        return name ? name : "";
    }
    return TIMER_Name(text, item);
}

const char* DATALOG_RateString(unsigned index) { return index < DLOG_RATE_LAST ? kRateNames[index] : ""; }
