// The telemetry store: its type, its size and the names of its values. The
// names of the values common to every type (GPS) live here; the rest come
// from the per-type units.
#include "telemetry.h"

#include "telem_names.h"

struct Telemetry Telemetry;

namespace {
constexpr u16 kTypeMask = 0x07;
constexpr const char* kGpsNames[] = {"Latitude", "Longitude", "Altitude", "Speed",
                                     "Time",     "Sats",      "Heading"};

bool is_gps(int idx) { return idx >= TELEM_GPS_LAT && idx <= TELEM_GPS_HEADING; }
}  // namespace

int TELEMETRY_Type(void) {
    if (Telemetry.capabilities & 1) return TELEM_DSM;
    if (Telemetry.capabilities & 2) return TELEM_FRSKY;
    if (Telemetry.capabilities & 4) return TELEM_CRSF;
    return TELEM_TAZU;
}

void TELEMETRY_SetType(int type) {
    u16 caps = Telemetry.capabilities & ~kTypeMask;
    if (type == TELEM_CRSF) caps |= 4;
    else if (type == TELEM_FRSKY) caps |= 2;
    else if (type == TELEM_DSM) caps |= 1;
    Telemetry.capabilities = caps;
}

int TELEMETRY_GetNumTelemSrc(void) {
    switch (TELEMETRY_Type()) {
    case TELEM_DSM: return TELEM_DSM_LAST - 1;
    case TELEM_FRSKY: return TELEM_FRSKY_LAST - 1;
    case TELEM_CRSF: return TELEM_CRSF_LAST - 1;
    default: return TELEM_TAZU_LAST - 1;
    }
}

const char* TELEMETRY_Name(char* str, int idx) {
    if (is_gps(idx)) return kGpsNames[idx - TELEM_GPS_LAT];
    switch (TELEMETRY_Type()) {
    case TELEM_DSM: return DSM_Name(str, idx);
    case TELEM_FRSKY: return FRSKY_Name(str, idx);
    case TELEM_CRSF: return nullptr;
    default: return TAZU_Name(str, idx);
    }
}

const char* TELEMETRY_ShortName(char* str, int idx) {
    if (is_gps(idx)) return kGpsNames[idx - TELEM_GPS_LAT];
    switch (TELEMETRY_Type()) {
    case TELEM_DSM: return DSM_ShortName(str, idx);
    case TELEM_FRSKY: return FRSKY_ShortName(str, idx);
    case TELEM_CRSF: return "";
    default: return TAZU_ShortName(str, idx);
    }
}

// Alarms come with the alarm engine; until then none sounds.
void TELEMETRY_Alarm(void) {}
