// The standard helicopter mode over the shipped template: the function
// mapping, the structure check, the switch rewrite and the protocol's
// channel order.
#include <string>

#include "config/model.h"
#include "config/model_fixture.h"
#include "inputs.h"
#include "mixer.h"
#include "mixer_standard.h"
#include "protocol/protocol.h"

namespace {

class StandardMixer : public qvtest::DefaultVolumeBoard {
  protected:
    void SetUp() override {
        DefaultVolumeBoard::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function only, so this one
        // has to stop by itself before it uses the board.
        if (IsSkipped() || HasFatalFailure()) return;
        // The map is a global that outlives a test. It must be null before the template is read,
        // so that the default channel order applies, and TearDown clears it again for the next
        // test.
        CurrentProtocolChannelMap = nullptr;  // no module with a stick order
        CONFIG_ReadModel(3);
        ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
    }
    void TearDown() override { CurrentProtocolChannelMap = nullptr; }

    static int count(u8 dest) {
        Mixer m[NUM_MIXERS];
        return MIXER_GetMixers(dest, m, NUM_MIXERS);
    }
    static Mixer line(u8 dest, int i) {
        Mixer m[NUM_MIXERS];
        // i counts from 0 and must be below the number of lines for dest. A fatal ASSERT cannot
        // stand here, because the function returns a value.
        EXPECT_GT(MIXER_GetMixers(dest, m, NUM_MIXERS), i);
        return m[i];
    }
};

// Destinations count from 0 with the output channels first, so this is the third one after them.
constexpr u8 kPitch = NUM_OUT_CHANNELS + 2;

TEST_F(StandardMixer, WithoutAChannelMapTheDefaultOrderKeepsThrottleOnChannel3) {
    const MappedSimpleChannels& m = mapped_std_channels;
    // Indexes are zero-based: throttle on Ch3, aileron on Ch2, elevator on Ch1.
    EXPECT_EQ(m.throttle, 2);
    EXPECT_EQ(m.actual_aile, 1);
    EXPECT_EQ(m.actual_elev, 0);
    EXPECT_EQ(m.pitch, kPitch);
    EXPECT_EQ(count(2), 3);  // the flight-mode throttle curves
    EXPECT_EQ(count(4), 3);  // the gyro lines stay on Ch5
    EXPECT_EQ(line(2, 1).curve.points[0], 60);
    EXPECT_EQ(m.switches[SWITCHFUNC_HOLD], INP_HOLD0);
    EXPECT_EQ(m.switches[SWITCHFUNC_FLYMODE], INP_FMOD1);
    EXPECT_EQ(m.switches[SWITCHFUNC_GYROSENSE], INP_MIX1);
}

TEST_F(StandardMixer, StructureCheck) {
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1u);
    // An advanced copy of the same helicopter fits too, before any preset.
    Model.mixer_mode = MIXER_ADVANCED;
    // The mapping left by the template is blanked, so the check cannot pass on the strength of it.
    mapped_std_channels = MappedSimpleChannels{};
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1u);
    Mixer extra{};
    extra.src = INP_AUX2;
    // The standard layout has no use for the last destination, and a single line there is enough
    // to turn the result from 1 to 0.
    extra.dest = NUM_DESTINATIONS - 1;
    extra.scalar = 100;
    Model.templates[extra.dest] = MIXERTEMPLATE_SIMPLE;
    ASSERT_EQ(MIXER_SetMixers(&extra, 1), 1);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 0u);
}

TEST_F(StandardMixer, PitchHoldOffSurvivesTheRewrite) {
    Mixer pitch[4];
    // Only the first three lines are taken. The fourth is the hold line, and leaving it out is how
    // the model expresses that pitch hold is off.
    for (int i = 0; i < 3; ++i) pitch[i] = line(kPitch, i);
    pitch[2].curve.points[0] = -77;  // Idle Up 2's own curve
    MIXER_SetMixers(pitch, 3);
    // InitSwitches has to take in the missing hold line first. With the mapping the template left
    // behind, SaveSwitches would write a fourth line again.
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
    ASSERT_EQ(count(kPitch), 3);
    EXPECT_EQ(line(kPitch, 2).sw, INP_FMOD2);
    EXPECT_EQ(line(kPitch, 2).curve.points[0], -77);
}

TEST_F(StandardMixer, HoldLineFollowsTheHoldSwitch) {
    // The second position is given, yet the line is expected on the first one, inverted: hold
    // applies whenever the switch is out of position 0.
    mapped_std_channels.switches[SWITCHFUNC_HOLD] = INP_TRN1;
    STDMIXER_SaveSwitches();
    ASSERT_EQ(count(kPitch), 4);
    EXPECT_EQ(line(kPitch, 3).sw, SRC_INVERT | INP_TRN0);
}

TEST_F(StandardMixer, LinesFollowTheSwitchPositions) {
    struct Row {
        const char* name;
        u8 sw;
        u8 first;  // the switch's first position
        int throttle_lines;  // and the pitch lines, hold line included
        int pitch_lines;
    };
    const Row rows[] = {
        {"three positions", INP_FMOD0, INP_FMOD0, 3, 4},
        {"two positions, named by its second", INP_GEAR1, INP_GEAR0, 2, 3},
        {"no switch", INP_NONE, INP_NONE, 1, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The previous row rewrote the lines, so each row starts from a fresh template.
        ASSERT_EQ(CONFIG_ReadTemplate("heli_std.ini"), 1);
        // One throttle line only: the positions get copies of it.
        Mixer first = line(2, 0);
        MIXER_SetMixers(&first, 1);
        mapped_std_channels.switches[SWITCHFUNC_FLYMODE] = r.sw;
        STDMIXER_SaveSwitches();
        EXPECT_EQ(count(2), r.throttle_lines);
        EXPECT_EQ(count(kPitch), r.pitch_lines);
        for (int p = 1; p < r.throttle_lines; ++p) {
            EXPECT_EQ(line(2, p).sw, r.first + p);
            EXPECT_EQ(line(2, p).curve.points[4], 100);
        }
        // The hold line comes last, after one pitch line per position: index 3, 2 and 1 in the
        // three rows.
        EXPECT_EQ(line(kPitch, r.pitch_lines - 1).sw, SRC_INVERT | INP_HOLD0);
    }
}

TEST_F(StandardMixer, ThrottleFirstProtocolMovesOnlyTheStickChannels) {
    CurrentProtocolChannelMap = TAERG0;
    STDMIXER_SetChannelOrderByProtocol();
    EXPECT_EQ(mapped_std_channels.throttle, 0);
    EXPECT_EQ(count(0), 3);
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(4), 3);  // the gyro's throttle-sourced lines stay
    // The safety switch and its value belong to the throttle, so they move with it from Ch3 to
    // Ch1, and Ch3 must not keep the switch. The cyclic templates take Ch2 and Ch3.
    EXPECT_EQ(Model.limits[0].safetysw, SRC_INVERT | INP_HOLD0);
    EXPECT_EQ(Model.limits[0].safetyval, -110);
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
}

TEST_F(StandardMixer, AnUneditedStandardModelIsNotWrittenBack) {
    ASSERT_EQ(CONFIG_WriteModel(3), 1);
    const std::string before = volume_.type("models/model3.ini");
    // The checks below say something about standard mode only if the file was written in it.
    ASSERT_NE(before.find("mixermode=Standard"), std::string::npos);
    CONFIG_ReadModel(3);
    // If reading adjusted the model after its reference state was taken, an unedited model would
    // look changed here and be rewritten.
    EXPECT_EQ(CONFIG_IsModelChanged(), 0);
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(volume_.type("models/model3.ini"), before);
}

TEST(StandardMixerNames, ModeNames) {
    EXPECT_STREQ(STDMIXER_ModeName(MIXER_ADVANCED), "Advanced");
    EXPECT_STREQ(STDMIXER_ModeName(MIXER_STANDARD), "Standard");
}

}  // namespace
