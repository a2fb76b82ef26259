// What the standard mixer pages share: the channel list that Reverse,
// Subtrim and Fail-safe are built on, channel names, the function's mixers.
#pragma once
#include "common.h"
#include "config/model.h"
#include "gui/gui.h"

struct page_defs {
    const char* title;
    const char* (*value)(guiObject_t* obj, int dir, void* data);
    void (*tgl)(guiObject_t* obj, void* data);
};

void STANDARD_Init(const page_defs* defs);
const char* STDMIX_channelname_cb(guiObject_t* obj, const void* data);
// Pointers to the first `count` lines to `dest`, the rest null; how many.
int STDMIX_GetMixers(struct Mixer** mixers, u8 dest, int count);
const char* STDMIX_ModeName(int mode);
// The channels the pages list: the model's count, never past the limits.
int STDMIX_NumChannels(void);
// The channel a row's data names.
inline unsigned STDMIX_Channel(const void* data) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)); }
// Steps *value within [min, max] by 1 or, on a long press, 5; true on a change.
bool STDMIX_Step(s32* value, s32 min, s32 max, int dir);
// The lines a function has for its switch: one a position, one without a
// switch, as the switch rewrite keeps them.
int STDMIX_ExpectedLines(u8 sw);
// Fields of the limit of the channel that data names, shared with the
// advanced limits editor: reverse, subtrim, fail-safe and its enable.
const char* STDMIX_ReverseCB(guiObject_t* obj, int dir, void* data);
const char* STDMIX_SubtrimCB(guiObject_t* obj, int dir, void* data);
const char* STDMIX_FailsafeCB(guiObject_t* obj, int dir, void* data);
void STDMIX_ToggleFailsafe(guiObject_t* obj, void* data);
// "Invalid model ini!" for a model whose lines do not fit its switches; the
// label shares the pages' widget storage, so it is the page's only widget.
void STDMIX_ShowInvalid(void);
