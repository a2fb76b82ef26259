/*
 * Fills the global Model with either a small plane or a full mixer table and brings the mixer to a
 * steady state. Each set-up clears platform and model first, writes templates and lines into
 * Model, then ends in settle, which sets the inputs and runs three passes. A set-up must therefore
 * come before the passes being measured. After that, run_pass moves msecs on and recalculates the
 * channels.
 */
#include "mixer_scenarios.h"

#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "support/controls.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace bench {
namespace {

// The leading :: below reaches the global function; unqualified, the name would find this one,
// which takes no argument.
void clear_model() {
    qvtest::reset_platform();
    ::clear_model(1);
    Transmitter.mode = MODE_2;
    MIXER_Init();
}

// Sticks off centre and the dual-rate and flight-mode switches in a middle
// position, so every line does its work.
void set_inputs() {
    const s32 sticks[NUM_ANALOG_INPUTS] = {3300, -5200, 7100, -1500, 2500};
    for (int i = 0; i < NUM_ANALOG_INPUTS; i++) qvtest::set_stick(i + 1, sticks[i]);
    const u8 middle[] = {INP_FMOD0, INP_MIX0, INP_GEAR0, INP_AIL_DR0};
    for (u8 first : middle) qvtest::set_switch(first, 1);
}

Mixer line(u8 src, u8 dest, u8 mux, u8 curve, s8 scalar) {
    Mixer m = {};
    m.src = src;
    m.dest = dest;
    m.scalar = scalar;
    m.flags = static_cast<u8>(mux | MIXER_APPLY_TRIM);
    m.curve.type = curve;
    return m;
}

void stick_trims() {
    const u8 sticks[] = {INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER};
    for (int i = 0; i < 4; i++) {
        Model.trims[i].src = sticks[i];
        // Gives trims of -4, -1, 2 and 5, so none of them is zero.
        Model.trims[i].value[0] = static_cast<s8>(3 * i - 4);
    }
}

void settle() {
    MIXER_SetMixers(nullptr, 0);
    set_inputs();
    // Moves msecs on by 15 ms before the caller measures, keeping first-pass work out of the
    // figures.
    for (int i = 0; i < 3; i++) run_pass();
}

}  // namespace

void setup_typical_plane() {
    clear_model();
    Model.num_channels = 4;
    stick_trims();
    const u8 rated[] = {INP_AILERON, INP_ELEVATOR, INP_RUDDER};
    const u8 dest[] = {0, 1, 3};
    int n = 0;
    for (int i = 0; i < 3; i++) {
        Model.templates[dest[i]] = MIXERTEMPLATE_EXPO_DR;
        Mixer high = line(rated[i], dest[i], MUX_REPLACE, CURVE_EXPO, 100);
        high.curve.points[0] = high.curve.points[1] = 30;
        Mixer low = line(rated[i], dest[i], MUX_REPLACE, CURVE_EXPO, 70);
        low.curve.points[0] = low.curve.points[1] = 20;
        // set_inputs puts this switch in position 1, so the low-rate line is on.
        low.sw = INP_AIL_DR1;
        Model.mixers[n++] = high;
        Model.mixers[n++] = low;
    }
    Model.templates[2] = MIXERTEMPLATE_SIMPLE;
    Model.mixers[n++] = line(INP_THROTTLE, 2, MUX_REPLACE, CURVE_NONE, 100);
    Model.templates[4] = MIXERTEMPLATE_SIMPLE;
    Model.mixers[n++] = line(INP_GEAR1, 4, MUX_REPLACE, CURVE_NONE, 100);
    settle();
}

void setup_worst_case() {
    clear_model();
    Model.num_channels = 16;
    stick_trims();
    Model.swash_type = SWASH_TYPE_120;
    for (int c = 0; c < 3; c++) Model.templates[c] = static_cast<u8>(MIXERTEMPLATE_CYC1 + c);
    for (int d = 3; d < NUM_DESTINATIONS; d++) Model.templates[d] = MIXERTEMPLATE_COMPLEX;
    for (Limit& l : Model.limits) l.speed = 30;
    // 104 lines over the 23 destinations that take lines: on each a
    // replace line, a delay line, then adds, multiplies and a max.
    const u8 muxes[] = {MUX_REPLACE, MUX_DELAY, MUX_ADD, MUX_MULTIPLY, MUX_MAX};
    int n = 0;
    // With 104 lines and 23 destinations, rounds 0 to 3 fill 92 lines, and round 4, the max lines,
    // reaches only the first 12 destinations, 3 to 14.
    for (int round = 0; n < NUM_MIXERS; round++) {
        for (int d = 3; d < NUM_DESTINATIONS && n < NUM_MIXERS; d++) {
            const u8 mux = muxes[round % 5];
            Mixer m = line(static_cast<u8>(1 + (d + round) % NUM_ANALOG_INPUTS), static_cast<u8>(d),
                           mux, CURVE_13POINT | CURVE_SMOOTH, 90);
            // A parabola: in round 0, points 0, 6 and 12 are -100, -50 and 100. Each later round
            // lies 1 lower, down to -104 in round 4, which still fits s8.
            for (int p = 0; p < CURVE_MAX_POINTS; p++)
                m.curve.points[p] = static_cast<s8>(-100 + (p * p * 200) / 144 - round);
            if (mux == MUX_DELAY) m.scalar = 20;
            if (round % 2) m.sw = INP_FMOD1;
            Model.mixers[n++] = m;
        }
    }
    settle();
}

void run_pass() {
    msecs = msecs + 5;
    MIXER_CalcChannels();
}

}  // namespace bench
