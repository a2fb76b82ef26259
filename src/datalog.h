// The data log: what a model logs (its item selection and rate) and the
// writer that records it into datalog.bin.
#pragma once
#include "common.h"

enum {
    DLOG_TIMERS = 0,      // 4 items: timers 1..4
    DLOG_TELEMETRY = 4,   // 36 items: telemetry ids 1..36
    DLOG_INPUTS = 40,     // sources 1..25
    DLOG_CHANNELS = 65,   // output and virtual channels
    DLOG_PPM = 91,        // trainer inputs 1..8
    DLOG_GPSLOC = 99,
    DLOG_GPSALT = 100,
    DLOG_GPSSPEED = 101,
    DLOG_GPSTIME = 102,
    DLOG_LAST = 103,
};
enum { DLOG_RATE_1SEC, DLOG_RATE_5SEC, DLOG_RATE_10SEC, DLOG_RATE_30SEC, DLOG_RATE_1MIN, DLOG_RATE_LAST };

// At start-up, after the model is loaded: opens datalog.bin and finds where
// the log ends. Without the file nothing is logged.
void DATALOG_Init(void);
// Main-loop work: a record when due and the log switch is on.
void DATALOG_Update(void);
// After the selection or rate changed: a new segment in 4 s.
void DATALOG_UpdateState(void);
// Clears the whole file, then as DATALOG_UpdateState.
void DATALOG_Reset(void);
// Bytes left in the file.
s32 DATALOG_Remaining(void);
// Bytes of the selected items of one record; every item for null.
u16 DATALOG_GetSize(const u8* selection);
void DATALOG_ApplyMask(unsigned item, int set);
// The item's name, written into text when it is composed.
const char* DATALOG_Source(char* text, unsigned item);
const char* DATALOG_RateString(unsigned index);
