// The telemetry store and its alarms.
#pragma once
#include "common.h"

void TELEMETRY_Alarm(void);
