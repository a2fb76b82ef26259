// The model record as a full clear leaves it: zeroed, default limits and
// swash mix, trims stepping by 1, trainer inputs unmapped.
#pragma once
#include <string.h>

#include "config/model.h"
#include "mixer.h"

namespace qvtest {

inline void clear_model() {
    memset(&Model, 0, sizeof(Model));
    for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
    for (Trim& t : Model.trims) t.step = 1;
    for (s8& m : Model.ppm_map) m = -1;
    Model.swashmix[0] = Model.swashmix[1] = Model.swashmix[2] = 60;
    Model.mixer_mode = MIXER_ADVANCED;
}

}  // namespace qvtest
