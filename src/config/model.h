// The model record (stored in models/model<n>.ini).
#pragma once
#include "common.h"

enum Protocols : u8 {
    PROTOCOL_NONE = 0,
};

struct Model_t {
    u8 protocol;
    u8 videosrc;
    u8 videoch;
    s8 video_contrast;
    s8 video_brightness;
};

extern Model_t Model;

u8 CONFIG_GetCurrentModel(void);
u8 CONFIG_ReadModel(u8 model_num);
void CONFIG_SaveModelIfNeeded(void);
