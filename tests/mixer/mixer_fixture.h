// The model as the firmware's full clear leaves it (default limits), stick
// mode 1, centred sticks, the switches in position 0 and no trainer signal; passes run at a 5 ms
// period unless told otherwise.
#pragma once
#include <string.h>

#include <initializer_list>

#include "config/model.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "support/logic.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/ppmin.h"

namespace qvtest {

class MixerFixture : public LogicTest {
  protected:
    void SetUp() override {
        LogicTest::SetUp();
        clear_model(1);
        Transmitter.mode = MODE_1;
        Transmitter.volume = 10;
        MIXER_Init();
        msecs = 1000;
        prev_calcchannels_ms = msecs;
    }

    static void pass(u32 period_ms = 5) {
        msecs = msecs + period_ms;
        MIXER_CalcChannels();
    }

    // A plain line: 1-to-1, scalar 100, replace.
    static Mixer line(u8 src, u8 dest, u8 mux = MUX_REPLACE, s8 scalar = 100, s8 offset = 0) {
        Mixer m = {};
        m.src = src;
        m.dest = dest;
        m.scalar = scalar;
        m.offset = offset;
        m.flags = mux;
        return m;
    }
    // Puts lines straight into the list, as a model load leaves it.
    static void use_lines(std::initializer_list<Mixer> lines) {
        int i = 0;
        for (const Mixer& m : lines) Model.mixers[i++] = m;
    }
};

}  // namespace qvtest
