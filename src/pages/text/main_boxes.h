// Sources of the main page's elements: box sources (timers, telemetry,
// channels), their values, texts and names, and which sources are valid.
#pragma once
#include "common.h"
#include "config/model.h"

// Box sources: 1..4 timers, 5..40 telemetry ids 1..36, 41..66 channels 1..26.
constexpr u8 BOX_TIMER_LAST = 4;
constexpr u8 BOX_TELEM_LAST = 40;
constexpr u8 BOX_SRC_LAST = 66;

inline bool MAINPAGE_BoxIsTimer(u8 src) { return src >= 1 && src <= BOX_TIMER_LAST; }
inline bool MAINPAGE_BoxIsTelemetry(u8 src) { return src > BOX_TIMER_LAST && src <= BOX_TELEM_LAST; }
s32 MAINPAGE_BoxValue(u8 src);
// The text the box shows, in tempstring.
const char* MAINPAGE_BoxText(u8 src);
// In alarm, or no telemetry up to date.
bool MAINPAGE_TelemetryStale(u8 src);
// A source outside its kind's range leaves the element empty.
bool MAINPAGE_ElemSourceValid(const struct elem& e);
// The name of a box source ("None" for 0), plain or in the real naming.
const char* GetBoxSource(char* str, u8 src);
const char* GetBoxSourceReal(char* str, u8 src);
