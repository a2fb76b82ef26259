// The telemetry store, its value names and its alarms. The decoding of each
// telemetry type lives in telem_tazu, telem_frsky and telem_dsm.
#pragma once
#include "common.h"

enum { TELEM_CRSF = 0, TELEM_FRSKY = 1, TELEM_TAZU = 2, TELEM_DSM = 3 };

constexpr int TELEM_VALUES = 37;  // ids 1..36; entry 0 unused
enum {
    TELEM_GPS_LAT = 37,
    TELEM_GPS_LONG,
    TELEM_GPS_ALT,
    TELEM_GPS_SPEED,
    TELEM_GPS_TIME,
    TELEM_GPS_SATCOUNT,
    TELEM_GPS_HEADING,
};
enum {
    TELEM_TAZU_VOLT1 = 1, TELEM_TAZU_VOLT2, TELEM_TAZU_VOLT3, TELEM_TAZU_TEMP1, TELEM_TAZU_TEMP2,
    TELEM_TAZU_TEMP3, TELEM_TAZU_TEMP4, TELEM_TAZU_RPM1, TELEM_TAZU_RPM2,
};
enum { TELEM_FRSKY_RSSI = 1, TELEM_FRSKY_VOLT1, TELEM_FRSKY_VOLT2, TELEM_FRSKY_LQI, TELEM_FRSKY_LRSSI };
enum {
    TELEM_DSM_FLOG_FADESA = 1, TELEM_DSM_FLOG_FADESB, TELEM_DSM_FLOG_FADESL, TELEM_DSM_FLOG_FADESR,
    TELEM_DSM_FLOG_FRAMELOSS, TELEM_DSM_FLOG_HOLDS, TELEM_DSM_FLOG_VOLT1, TELEM_DSM_FLOG_VOLT2,
    TELEM_DSM_FLOG_RPM1, TELEM_DSM_FLOG_TEMP1,
};
constexpr int TELEM_TAZU_LAST = 10;
constexpr int TELEM_FRSKY_LAST = 6;
constexpr int TELEM_DSM_LAST = 29;
constexpr int TELEM_CRSF_LAST = 37;

struct gps {
    s32 latitude;
    s32 longitude;
    s32 altitude;
    u32 velocity;
    u32 time;
    u16 heading;
    u8 satcount;
};

struct Telemetry {
    struct gps gps;
    s32 value[TELEM_VALUES];
    u16 capabilities;  // bits 0..2 the telemetry type
    volatile u32 updated[2];
};
static_assert(sizeof(Telemetry) == 184);

extern struct Telemetry Telemetry;

int TELEMETRY_Type(void);
void TELEMETRY_SetType(int type);
int TELEMETRY_GetNumTelemSrc(void);
// Both write into str when the name is composed; the long name is null for
// types without names.
const char* TELEMETRY_Name(char* str, int idx);
const char* TELEMETRY_ShortName(char* str, int idx);
// Modules call it after writing value[idx] or a GPS field.
void TELEMETRY_SetUpdated(int idx);
// Written in the last 5 to 10 s; 255 asks for any value.
u32 TELEMETRY_IsUpdated(int val);
s32 TELEMETRY_GetValue(int idx);
// The same of a copy of the store (a snapshot), by its own type.
s32 _TELEMETRY_GetValue(const struct Telemetry* t, int idx);
// Once per main-loop pass: the 5 s update sweep and one alarm.
void TELEMETRY_Alarm(void);
void TELEMETRY_MuteAlarm(void);
void TELEMETRY_ResetAlarm(int i);
int TELEMETRY_HasAlarm(int src);
void TELEMETRY_ResetValues(void);
// Texts (written into str, returned) and the alarm editor's limits of an id.
const char* TELEMETRY_GetValueStr(char* str, int idx);
const char* TELEMETRY_GetValueStrByValue(char* str, int idx, s32 value);
// value with `decimals` places and a unit character (0: none), as 1.23V.
const char* TELEMETRY_NumberStr(char* str, s32 value, u8 decimals, char unit);
s32 TELEMETRY_GetMaxValue(int idx);
s32 TELEMETRY_GetMinValue(int idx);
