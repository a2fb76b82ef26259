// What the template editor and the curve editor it opens share: the header
// they both show, the held ENTER that stores the work and stays, and a
// rebuild that keeps the selection.
#pragma once
#include "common.h"
#include "gui/gui.h"

// The header line: the name at the left, "Save" at the right.
constexpr u16 ADVMIX_SAVE_X = 19;
constexpr u16 ADVMIX_SAVE_WIDTH = 5;
void ADVMIX_CreateSave(guiButton_t* button, void (*press)(guiObject_t* obj, const void* data));
// The graphs (input -100..100 %, output to max_y, and the channel's bar)
// lie right of the 24 columns, as the standard pages' do: drawn in fills
// and lines, they would only blank cells here, at the cost of a chip
// transfer a line on every refresh that moves them.
constexpr u16 ADVMIX_GRAPH_X = 24;
constexpr u16 ADVMIX_GRAPH_WIDTH = 6;
constexpr u16 ADVMIX_GRAPH_HEIGHT = 4;
void ADVMIX_CreateGraph(guiXYGraph_t* graph, s16 max_y, s32 (*cb)(s32 x, void* data),
                        u8 (*point_cb)(s16* x, s16* y, u8 pos, void* data));

// A held ENTER runs `hold` once and takes the release that follows; every
// other key acts as on any page.
unsigned ADVMIX_HoldEnter(u32 button, unsigned flags, void (*hold)(void));

// The page built afresh by `build`, the same widget selected. A held ENTER
// leaves the widget it was pressed on waiting for a release it never sees.
void ADVMIX_Rebuild(void (*build)(void));
