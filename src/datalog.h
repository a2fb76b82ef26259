// The data log.
#pragma once
#include "common.h"

void DATALOG_Init(void);
void DATALOG_Update(void);
