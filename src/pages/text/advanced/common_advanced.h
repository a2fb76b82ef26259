// What the advanced mixer pages share: the channel names.
#pragma once
#include "common.h"
#include "gui/gui.h"

// Destination ch (0..15 outputs, 16..25 virtual channels) by name, in
// tempstring: "!" for a reversed output, the protocol's input for the first
// five outputs when it maps them, CYC-AIL/ELE/COL for the swash inputs of a
// helicopter with a cyclic output, else the source name.
const char* MIXPAGE_ChannelName(unsigned ch);
// The same as a label callback, the channel in data.
const char* MIXPAGE_ChannelNameCB(guiObject_t* obj, const void* data);
// Whether ch is a swash input shown as CYC-..., whose name is fixed.
bool MIXPAGE_IsCyclicInput(unsigned ch);
