// Start-up and the cooperative main loop.
#pragma once
#include "common.h"

void Init(void);
void EventLoop(void);
void VIDEO_Update(void);
