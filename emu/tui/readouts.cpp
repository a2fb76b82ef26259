/*
 * Reads mixer outputs; compiling fails if the channel counts differ.
 */
#include "readouts.h"

#include "mixer.h"

namespace emu::tui {

static_assert(kChannels == NUM_OUT_CHANNELS);

int32_t channel_value(int ch) { return Channels[ch]; }

}  // namespace emu::tui
