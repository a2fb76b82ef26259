// Models made of a few mixer lines, so a test sets output channels through
// the real mixer without any stick input.
#pragma once
#include "config/model.h"
#include "mixer.h"

namespace qvtest {

// A line from `src` to output `dest` at `scalar` %, on switch `sw`, with an
// expo curve of `expo` on both sides.
inline Mixer mixer_line(u8 src, u8 dest, s8 scalar, u8 sw = 0, s8 expo = 0) {
    Mixer m{};
    m.src = src;
    m.dest = dest;
    m.scalar = scalar;
    m.sw = sw;
    m.curve.type = CURVE_EXPO;
    m.curve.points[0] = m.curve.points[1] = expo;
    return m;
}

// End points of +-150 % and unity scale on every output channel.
inline void open_limits() {
    for (Limit& l : Model.limits) {
        l.max = 150;
        l.min = 150;
        l.servoscale = 100;
    }
}

// Appends a line driving output `channel` from `src` at 100 %.
inline Mixer& add_line(u8 src, u8 channel) {
    for (Mixer& m : Model.mixers) {
        if (m.src) continue;
        m = {};
        m.src = src;
        m.dest = channel;
        m.scalar = 100;
        return m;
    }
    return Model.mixers[NUM_MIXERS - 1];
}

// Appends a line holding output `channel` at `percent` (-150..150).
inline void fixed_output(u8 channel, int percent) {
    Mixer& m = add_line(1, channel);
    m.curve.type = CURVE_FIXED;
    m.scalar = static_cast<s8>(percent > 0 ? 100 : percent < 0 ? -100 : 0);
    m.offset = static_cast<s8>(percent - m.scalar);
}

}  // namespace qvtest
