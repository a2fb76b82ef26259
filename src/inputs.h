// Input sources: numbering, names and change detection.
#pragma once
#include "common.h"

void INPUT_CheckChanges(void);
