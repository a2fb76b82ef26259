// Moving a model's first five channels when the protocol's channel order
// changes.
#pragma once
#include "common.h"

// oldmap: the stick inputs on channels 1..5 the model was set up for; the
// new order is the loaded protocol's map.
void RemapChannelsForProtocol(const u8* oldmap);
