// The telemetry store: its type, its values, their update bits and names,
// and the alarm engine. The names of the values common to every type (GPS)
// live here; the rest come from the per-type units.
#include "telemetry.h"

#include "cm3/cortex.h"
#include "config/model.h"
#include "config/tx.h"
#include "music.h"
#include "pages/text/pages.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telem_names.h"

struct Telemetry Telemetry;

namespace {
constexpr u16 kTypeMask = 0x07;
constexpr const char* kGpsNames[] = {"Latitude", "Longitude", "Altitude", "Speed",
                                     "Time",     "Sats",      "Heading"};

constexpr u32 kSweepMs = 5000;
constexpr u32 kAlarmPeriodMs = 500;
constexpr int kTazuTemp1 = 4, kTazuTemp4 = 7;
constexpr s32 kTazuMissing = 255;

u32 error_time;
// Bits of the previous sweep period, kept so that a value still counts as updated right after a
// sweep.
u32 last_updated[2];
u8 telem_idx;
u32 music_time;

bool is_gps(int idx) { return idx >= TELEM_GPS_LAT && idx <= TELEM_GPS_HEADING; }

// Moves the update bits into last_updated; a module may set a bit at any time.
void sweep_updates() {
    for (int i = 0; i < 2; ++i) {
        // Copy and clear must happen under one mask, or a bit set by an interrupt between them
        // would be lost. The old last_updated is overwritten, so a bit not set again is gone after
        // the second sweep.
        cm3::IrqMask guard;
        last_updated[i] = Telemetry.updated[i];
        Telemetry.updated[i] = 0;
    }
}

s32 gps_value(const struct gps& g, int idx) {
    switch (idx) {
    case TELEM_GPS_LAT: return g.latitude;
    case TELEM_GPS_LONG: return g.longitude;
    case TELEM_GPS_ALT: return g.altitude;
    case TELEM_GPS_SPEED: return static_cast<s32>(g.velocity);
    case TELEM_GPS_TIME: return static_cast<s32>(g.time);
    case TELEM_GPS_SATCOUNT: return g.satcount;
    default: return g.heading;
    }
}

int type_of(const struct Telemetry& t) {
    // The lowest set bit wins, and none of the three means TAZU, the type of a zeroed store.
    if (t.capabilities & 1) return TELEM_DSM;
    if (t.capabilities & 2) return TELEM_FRSKY;
    if (t.capabilities & 4) return TELEM_CRSF;
    return TELEM_TAZU;
}

bool reads_signed16(int type, int idx) {
    switch (type) {
    case TELEM_TAZU: return idx >= kTazuTemp1 && idx <= kTazuTemp4;
    case TELEM_DSM: return idx == 10 || idx == 11 || (idx >= 13 && idx <= 28);
    default: return false;
    }
}

// Step 4 of an alarm's evaluation: false when it must not sound now.
bool evaluate_alarm(TelemetryAlarm& a, u32 now) {
    // Between evaluations the last verdict stands, so a sounding alarm stays due.
    if (now < a.alarm_time) return a.state == 1;
    a.alarm_time = now + kAlarmPeriodMs;
    // A value that stopped arriving ends the alarm and also lifts its mute.
    if (!TELEMETRY_IsUpdated(a.src)) {
        a.state = 0;
        a.mute_value = 0;
        return false;
    }
    // With above at 1 the alarm holds at or below the limit, with 0 over it: for a limit of 50, a
    // reading of 50 meets the first and 51 the second.
    const u8 at_or_below = TELEMETRY_GetValue(a.src) - a.mute_value > a.value ? 0 : 1;
    if (at_or_below != a.above) {
        if (a.state != 0) {
            a.state = 0;
            a.limit_threshold_time = 0;
        }
        return false;
    }
    // Only a fresh crossing starts the delay: a threshold of 3 lets the sound start 3000 ms later.
    // A muted alarm, state 2, stays silent while the condition holds.
    if (a.state == 0) {
        a.state = 1;
        a.limit_threshold_time = now + a.threshold * 1000u;
    }
    return a.state == 1;
}
}  // namespace

void TELEMETRY_SetUpdated(int idx) {
    if (idx < 0 || idx >= 64) return;
    Telemetry.updated[idx / 32] = Telemetry.updated[idx / 32] | (1u << (idx % 32));
}

u32 TELEMETRY_IsUpdated(int val) {
    if (val == 255) return (Telemetry.updated[0] | Telemetry.updated[1] | last_updated[0] | last_updated[1]) ? 1 : 0;
    if (val < 0 || val >= 64) return 0;
    const u32 bit = 1u << (val % 32);
    return ((Telemetry.updated[val / 32] | last_updated[val / 32]) & bit) ? 1 : 0;
}

s32 _TELEMETRY_GetValue(const struct Telemetry* t, int idx) {
    // GPS ids lie past the end of value, so they must be taken out before it is indexed.
    if (is_gps(idx)) return gps_value(t->gps, idx);
    const int type = type_of(*t);
    if (idx <= 0 || idx >= TELEM_VALUES || type == TELEM_CRSF) return 0;
    s32 v = t->value[idx];
    const bool signed16 = reads_signed16(type, idx);
    // A missing temperature, 255, becomes 0xffff, then -1 as s16, whose low 15 bits are the mark
    // tested below, so it reads as 0. A stored 65516 reads as -20.
    if (type == TELEM_TAZU && signed16 && v == kTazuMissing) v = 0xffff;
    if (signed16) v = static_cast<s16>(v);
    // The missing-value marks of the 16-bit readings; a GPS field may hold any value.
    return (v & 0x7fff) == 0x7fff ? 0 : v;
}

s32 TELEMETRY_GetValue(int idx) { return _TELEMETRY_GetValue(&Telemetry, idx); }

int TELEMETRY_Type(void) { return type_of(Telemetry); }

void TELEMETRY_SetType(int type) {
    // Bits above the type are kept. TAZU sets none of the three, matching type_of.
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

void TELEMETRY_Alarm(void) {
    if (PROTOCOL_GetTelemetryState() != PROTO_TELEM_ON) return;
    const u32 now = CLOCK_getms();
    if (now >= error_time) {
        sweep_updates();
        error_time = now + kSweepMs;
    }
    telem_idx = static_cast<u8>((telem_idx + 1) % NUM_TELEM_ALARMS);
    TelemetryAlarm& a = Model.alarms[telem_idx];
    if (!a.src || !evaluate_alarm(a, now)) return;
    // The alarm may hold already, but the sound waits for its own threshold delay and for the
    // pause after the last alarm sound of any slot.
    if (now < music_time || now < a.limit_threshold_time) return;
    music_time = now + Transmitter.telem_alert_interval * 1000u;
    if (telem_idx > 2 && a.src <= TELEMETRY_Type() + 9) PAGE_ShowTelemetryAlarm();
    MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + telem_idx));
}

void TELEMETRY_MuteAlarm(void) {
    for (TelemetryAlarm& a : Model.alarms) {
        if (a.state != 1) continue;
        // The reading becomes the new baseline: muted at 40 with above 0 and a limit of 30, it
        // must pass 70 to fire again while the mute value stands. With above 1 the offset makes
        // the muted reading compare as 256 instead of 0.
        a.mute_value = TELEMETRY_GetValue(a.src) - a.above * 256;
        a.state = 2;
    }
}

void TELEMETRY_ResetAlarm(int i) {
    if (i < 0 || i >= NUM_TELEM_ALARMS) return;
    Model.alarms[i].state = 0;
    Model.alarms[i].mute_value = 0;
}

int TELEMETRY_HasAlarm(int src) {
    // The first slot with this source decides, and state 1 counts before the threshold delay has
    // passed.
    for (const TelemetryAlarm& a : Model.alarms)
        if (a.src == src) return a.state == 1;
    return 0;
}

void TELEMETRY_ResetValues(void) {
    PROTOCOL_ResetTelemetry();
    SOUND_SetFrequency(3951, Transmitter.volume * 10u);
    SOUND_StartWithoutVibrating(100, nullptr);
}
