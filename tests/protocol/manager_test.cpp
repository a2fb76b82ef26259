// The manager's lifecycle, the answers it forwards, the safety check, the
// bind state and the radio probe, over the probe module image.
#include "mixer.h"
#include "music.h"
#include "protocol/protocol_fixture.h"
#include "support/buzzer.h"
#include "target/drivers/filesystems/file.h"

namespace {

using qvtest::module_image;

// Tests set `probe_answers` to choose what the loaded image replies to each command, and read
// `probe_calls` to see which commands reached it. Queries reach the image only while it is the one
// for Model.protocol, so tests of forwarded answers load it first.
class Manager : public qvtest::ProtocolFixture {
  protected:
    // The probe image served under the file name of `protocol`.
    void serve_probe(u8 protocol) { serve(protocol, module_image("probe.mod")); }
    // Load(1) keeps a missing file from raising a dialog, so the check of the loaded word is what
    // reports a failed load. A failed ASSERT here leaves only this helper, and the calling test
    // runs on.
    void load_probe(u8 protocol) {
        serve_probe(protocol);
        Model.protocol = protocol;
        PROTOCOL_Load(1);
        ASSERT_EQ(loaded_word(), protocol);
    }
};

// Most rows sit at the first or last index of a radio's run, such as 12 and 13 where A7105 gives
// way to CC2500, so an entry added or dropped in the table shows up here. Index 63 lies past the
// last entry and must read as "None" without a radio.
TEST_F(Manager, TableNamesRadiosAndHardware) {
    struct Row {
        int idx;
        const char* name;
        Radio radio;
    } rows[] = {
        {0, "None", CYRF6936},       {8, "WFLY", CYRF6936},      {9, "Flysky", A7105},
        {12, "Bugs3", A7105},        {13, "Frsky", CC2500},      {22, "Radiolink", CC2500},
        {23, "V202", NRF24L01},      {55, "V761", NRF24L01},     {56, "PPM", TX_MODULE_LAST},
        {60, "SUMD", TX_MODULE_LAST}, {61, "PXX", R9M},          {62, "XN297Dump", NRF24L01},
        {63, "None", TX_MODULE_LAST},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.idx);
        EXPECT_STREQ(PROTOCOL_GetName(static_cast<u16>(r.idx)), r.name);
        EXPECT_EQ(PROTOCOL_GetRadio(static_cast<u16>(r.idx)), r.radio);
    }
    Transmitter.module_poweramp = 0;
    EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_REDPINE), 0);
    EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_PPM), 1);
    EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_PXX), 1);
    // An index outside the table needs no radio, so it counts as having its module but has no
    // power amplifier.
    EXPECT_EQ(PROTOCOL_HasModule(200), 1);
    EXPECT_EQ(PROTOCOL_HasPowerAmp(PROTOCOL_REDPINE), 0);
    EXPECT_EQ(PROTOCOL_HasPowerAmp(PROTOCOL_PXX), 1);
    EXPECT_EQ(PROTOCOL_HasPowerAmp(PROTOCOL_PPM), 0);
    EXPECT_EQ(PROTOCOL_HasPowerAmp(200), 0);
    fit_radio(CC2500);
    Transmitter.module_poweramp = 1u << CC2500;
    EXPECT_EQ(PROTOCOL_HasModule(PROTOCOL_REDPINE), 1);
    EXPECT_EQ(PROTOCOL_HasPowerAmp(PROTOCOL_REDPINE), 1);
    // The result is 25 plus the place in the map, counted from 0: A is at 1 in EATRG and gives 26,
    // G is at 4 and gives 29. An input that is not in the map returns the caller's default, here
    // 99.
    CurrentProtocolChannelMap = EATRG0;
    EXPECT_EQ(PROTOCOL_MapChannel(INP_AILERON, 99), 26);
    EXPECT_EQ(PROTOCOL_MapChannel(INP_GEAR1, 99), 29);
    EXPECT_EQ(PROTOCOL_MapChannel(INP_AUX2, 99), 99);
}

// The model names a protocol but no image has been loaded, so each answer must come from the
// manager itself. The calls run while the array is being filled; the loop only compares.
TEST_F(Manager, EveryForwardedQueryHasItsDefaultWithoutAModule) {
    Model.protocol = PROTOCOL_PPM;
    struct Row {
        const char* name;
        uintptr_t got, expected;
    } rows[] = {
        {"AutoBindEnabled", PROTOCOL_AutoBindEnabled(), 1},
        {"NumChannels", static_cast<uintptr_t>(PROTOCOL_NumChannels()), 16},
        {"DefaultNumChannels", static_cast<uintptr_t>(PROTOCOL_DefaultNumChannels()), 16},
        {"CurrentID", PROTOCOL_CurrentID(), 0},
        {"MaximumID", PROTOCOL_MaximumID(), 999999},
        {"GetOptions", reinterpret_cast<uintptr_t>(PROTOCOL_GetOptions()), 0},
        {"OptionsPage", static_cast<uintptr_t>(PROTOCOL_OptionsPage()), 0},
        {"GetChannelMap", reinterpret_cast<uintptr_t>(PROTOCOL_GetChannelMap()), 0},
        {"GetTelemetryState", static_cast<uintptr_t>(PROTOCOL_GetTelemetryState()), PROTO_TELEM_UNSUPPORTED},
        {"GetTelemetryType", static_cast<uintptr_t>(PROTOCOL_GetTelemetryType()), TELEM_TAZU},
        {"RangeTest(1)", static_cast<uintptr_t>(PROTOCOL_RangeTest(1)), 0},
        {"RangeTest(0)", static_cast<uintptr_t>(PROTOCOL_RangeTest(0)), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.expected);
    }
    // These three return nothing to compare: the test is that they come back with no image to
    // call.
    PROTOCOL_SetOptions();
    PROTOCOL_ChangedID();
    PROTOCOL_ResetTelemetry();
}

// Channel counts above 16 are cut to 16, and a maximum ID of 0 means no limit of its own, so the
// default 999999 stands. An auto-bind answer of 0x100 has a zero low byte and reads as 0.
TEST_F(Manager, ForwardedAnswersAreCappedAndTranslated) {
    load_probe(PROTOCOL_PPM);
    probe_answers[PROTOCMD_NUMCHAN] = 20;
    probe_answers[PROTOCMD_DEFAULT_NUMCHAN] = 17;
    probe_answers[PROTOCMD_MAX_ID] = 0;
    probe_answers[PROTOCMD_CHECK_AUTOBIND] = 0x100;  // only the low byte counts
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 16);
    EXPECT_EQ(PROTOCOL_MaximumID(), 999999u);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 0);
    probe_answers[PROTOCMD_MAX_ID] = 65535;
    EXPECT_EQ(PROTOCOL_MaximumID(), 65535u);
    probe_answers[PROTOCMD_RANGETESTON] = 7;
    EXPECT_EQ(PROTOCOL_RangeTest(1), 7);
    EXPECT_EQ(probe_calls[PROTOCMD_RANGETESTOFF], 0u);
    // The image answers with a number, which the manager turns into one of its own tables. Numbers
    // without a table, here 1 and 4, give null.
    struct Row {
        uintptr_t answer;
        const u8* map;
    } maps[] = {{0, AETRG0}, {1, nullptr}, {2, EATRG0}, {3, TAERG0}, {4, nullptr}};
    for (const Row& r : maps) {
        SCOPED_TRACE(r.answer);
        probe_answers[PROTOCMD_CHANNELMAP] = r.answer;
        EXPECT_EQ(PROTOCOL_GetChannelMap(), r.map);
    }
}

// Throttle at 0% breaks SAFE_MIN, so Init(0) loads the image but holds back its INIT command, and
// Bind is ignored until READY is set. Init(1) skips the safety check. Two Inits give one DEINIT,
// because the first had no loaded image to stop.
TEST_F(Manager, InitStartsTheModuleOnlyOnceSafeAndDeInitStopsIt) {
    serve_probe(PROTOCOL_PPM);
    Model.protocol = PROTOCOL_PPM;
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    raw[INP_THROTTLE] = 0;
    PROTOCOL_Init(0);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED);
    EXPECT_EQ(PROTOCOL_WaitingForSafe(), 1);
    EXPECT_EQ(probe_calls[PROTOCMD_INIT], 0u);
    PROTOCOL_Bind();  // waiting for safety: no bind
    EXPECT_EQ(probe_calls[PROTOCMD_BIND], 0u);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("THR is 0%,\nsafe value = -100%"));

    PROTOCOL_Init(1);  // the safety dialog's way out
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
    EXPECT_EQ(probe_calls[PROTOCMD_INIT], 1u);
    EXPECT_EQ(probe_calls[PROTOCMD_DEINIT], 1u);  // Init always stops first
    PROTOCOL_Bind();
    EXPECT_EQ(probe_calls[PROTOCMD_BIND], 1u);
    // Set to another value first, so that the return to MIX_TIMER can only come from DeInit.
    mixer_sync = MIX_DONE;
    PROTOCOL_DeInit();
    EXPECT_EQ(proto_state, 0);
    EXPECT_EQ(probe_calls[PROTOCMD_DEINIT], 2u);
    EXPECT_EQ(mixer_sync, MIX_TIMER);
}

// Values act as whole percents cut toward zero, with one percent of tolerance: -9899 counts as -98
// and is unsafe for SAFE_MIN, while 199 counts as 1 and still passes SAFE_ZERO.
TEST_F(Manager, SafetyBoundaries) {
    struct Row {
        const char* name;
        Safety safety;
        s32 value;
        bool unsafe;
    } rows[] = {
        {"min at -99 %", SAFE_MIN, -9900, false},   {"min at -98 %", SAFE_MIN, -9800, true},
        {"min at -98.99 %", SAFE_MIN, -9899, true}, {"zero at -1 %", SAFE_ZERO, -100, false},
        {"zero at +1 %", SAFE_ZERO, 199, false},    {"zero at +2 %", SAFE_ZERO, 200, true},
        {"zero at -2 %", SAFE_ZERO, -200, true},    {"max at 99 %", SAFE_MAX, 9900, false},
        {"max at 98 %", SAFE_MAX, 9899, true},      {"none", SAFE_NONE, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::memset(Model.safety, 0, sizeof Model.safety);
        Model.safety[INP_RUDDER] = r.safety;  // an input: raw[4]
        Model.safety[26 + 5] = r.safety;      // output channel 6
        raw[INP_RUDDER] = r.value;
        raw[SRC_CHANNEL_FIRST + 5] = r.value;
        // Each unsafe slot sets the bit of its own index, so output channel 6 is bit 26 + 5 = 31.
        // The shift is done in u64 because the mask has slots beyond what an int can hold.
        const u64 expected = r.unsafe ? (u64{1} << INP_RUDDER) | (u64{1} << 31) : 0;
        EXPECT_EQ(PROTOCOL_CheckSafe(), expected);
    }
}

// Channel 3 stays at 0% throughout. The result turning safe once TAERG0 is set therefore shows
// that channel 1 is read instead, and the last step confirms it by making channel 1 unsafe.
TEST_F(Manager, SafetySlotZeroFollowsTheThrottleThroughTheChannelMap) {
    Model.safety[0] = SAFE_MIN;
    raw[SRC_CHANNEL_FIRST + 2] = 0;       // channel 3: throttle without a map
    raw[SRC_CHANNEL_FIRST + 0] = -10000;  // channel 1: throttle in TAERG order
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1u);
    CurrentProtocolChannelMap = TAERG0;
    EXPECT_EQ(PROTOCOL_CheckSafe(), 0u);
    raw[SRC_CHANNEL_FIRST + 0] = 0;
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1u);
}

// Zero means "not binding", so a countdown that has run out stays at 1 and keeps the BINDING flag.
// After 6 of 5 seconds the bind is still open, and only SetBindState(0) ends it.
TEST_F(Manager, TimedBindCountsDownThenHoldsAtOne) {
    const u32 start = CLOCK_getms();
    PROTOCOL_SetBindState(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 5000u);
    run_for(sim::ms(2000));
    EXPECT_EQ(PROTOCOL_Binding(), 5000u - (CLOCK_getms() - start));
    run_for(sim::ms(4000));
    EXPECT_EQ(PROTOCOL_Binding(), 1u);
    EXPECT_TRUE(proto_state & PROTO_STATE_BINDING);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

TEST_F(Manager, UnlimitedBindLastsUntilTheModuleEndsIt) {
    PROTOCOL_SetBindState(BIND_FOREVER);
    run_for(sim::ms(100));
    EXPECT_EQ(PROTOCOL_Binding(), BIND_FOREVER);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0u);
}

// The sound file must be in place before the file system and the sound code start. The state is
// set by hand, so no image is needed. The first CheckDialogs opens the dialog, the second updates
// it, and the one after the bind ends closes it and starts the tune, whose note c2 sounds at 1048
// Hz.
TEST_F(Manager, BindDialogOpensUpdatesAndClosesWithTheTune) {
    const std::string tune = "[done_binding]\nc2=100\n";
    files.put("media/sound.ini", std::vector<uint8_t>(tune.begin(), tune.end()));
    ASSERT_TRUE(FS_Init());
    SOUND_Init();
    proto_state = PROTO_STATE_LOADED | PROTO_STATE_READY;
    PROTOCOL_SetBindState(BIND_FOREVER);
    PROTOCOL_CheckDialogs();
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(qvtest::dialog_shows("Binding ...\nPress ENT to stop"));
    PROTOCOL_SetBindState(0);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(qvtest::dialog_on_screen());
    EXPECT_TRUE(qvtest::buzzer_now().on);
    EXPECT_EQ(qvtest::buzzer_now().hz, 1048u);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
}

// PPM needs no radio, so the model's own protocol never adds to the missing modules. Tests can
// also check that it is back in Model.protocol after the probe has tried other protocols' images.
class Probe : public Manager {
  protected:
    void probe() {
        Model.protocol = PROTOCOL_PPM;
        PROTOCOL_InitModules();
    }
};

// Without an image there is nothing to ask the chip with, so its absence is not proven and the
// radio must stay enabled.
TEST_F(Probe, RadioWithEveryImageMissingStaysFittedAndUnreported) {
    fit_radio(CC2500);
    probe();
    EXPECT_FALSE(qvtest::screen_shows("Missing Modules:"));
    EXPECT_EQ(Transmitter.module_enable[CC2500].port, 1u);
    EXPECT_EQ(Model.protocol, PROTOCOL_PPM);
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
}

TEST_F(Probe, ChipThatAnswersMinusOneIsReportedAndDisabled) {
    struct Row {
        const char* name;
        u8 extra_hardware;
        u32 port_after;
    } rows[] = {{"disabled", 0, 0}, {"forced", FORCE_MODULES, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The previous row leaves the dialog flag set and the radio's port at 0, so both are
        // restored before probing again. FORCE_MODULES keeps the port but not the silence: the
        // dialog appears in both rows.
        proto_state = 0;
        fit_radio(CC2500);
        Transmitter.extra_hardware = r.extra_hardware;
        serve_probe(PROTOCOL_SFHSS);  // the only CC2500 image present
        probe_answers[PROTOCMD_RESET] = static_cast<uintptr_t>(-1);
        probe();
        EXPECT_TRUE(qvtest::dialog_shows("Missing Modules:\n CC2500"));
        qvtest::close_dialog();
        EXPECT_EQ(Transmitter.module_enable[CC2500].port, r.port_after);
        EXPECT_TRUE(proto_state & PROTO_STATE_MODULE_DIALOG);
        EXPECT_EQ(Model.protocol, PROTOCOL_PPM);
    }
}

// Closing the dialog does not clear its flag; the next CheckDialogs does, and then carries out the
// start that Init(0) had to put off.
TEST_F(Probe, ModuleDialogHoldsTheStartUntilItCloses) {
    fit_radio(NRF24L01);
    serve_probe(PROTOCOL_V202);
    probe_answers[PROTOCMD_RESET] = static_cast<uintptr_t>(-1);
    probe();  // opens the dialog
    PROTOCOL_Init(0);
    EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG);
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(proto_state, PROTO_STATE_MODULE_DIALOG);
    qvtest::close_dialog();
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(proto_state, PROTO_STATE_LOADED | PROTO_STATE_READY);
}

// Both images belong to the CC2500, and an answer of 0 passes the question on, hence two RESET
// calls. If no image can tell, the radio is not reported.
TEST_F(Probe, UndecidedImageIsSkippedForTheNextOne) {
    fit_radio(CC2500);
    serve_probe(PROTOCOL_FRSKY2WAY);
    serve_probe(PROTOCOL_RADIOLINK);
    probe_answers[PROTOCMD_RESET] = 0;  // every image says it cannot tell
    probe();
    EXPECT_EQ(probe_calls[PROTOCMD_RESET], 2u);
    EXPECT_FALSE(qvtest::screen_shows("Missing Modules:"));
}

TEST_F(Probe, ModuleSwitchThatDoesNotAnswerIsNamedAlone) {
    fit_switch();  // nothing on the bus answers
    probe();
    EXPECT_TRUE(qvtest::dialog_shows("Missing Modules:\nMultiMod"));
}

}  // namespace
