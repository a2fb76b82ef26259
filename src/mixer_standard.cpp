// The standard (helicopter) mixer mode: the function mapping, the structure
// check and the rewrite of the function lines.
#include "mixer_standard.h"

#include "config/model.h"
#include "inputs.h"
#include "mixer.h"
#include "protocol/protocol.h"
#include "timer.h"

// Ties the helicopter functions to mixer destinations and switches through this one shared record.
// fill_mapping derives the destinations from the protocol's channel order, STDMIXER_InitSwitches
// reads the switches back from the model's lines and throttle limit, and STDMIXER_SaveSwitches
// rewrites the function lines from them. The mapping has to be filled before either of those runs,
// as both find their lines through it. A protocol change refills the mapping too, but then moves
// existing lines, templates and the safety setting instead of rebuilding them.
struct MappedSimpleChannels mapped_std_channels;

namespace {
constexpr u8 kVirtAile = NUM_OUT_CHANNELS;
constexpr u8 kVirtElev = NUM_OUT_CHANNELS + 1;
constexpr u8 kVirtPitch = NUM_OUT_CHANNELS + 2;
constexpr u8 kLastVirt = NUM_DESTINATIONS - 1;  // a line there is no standard function
constexpr int kLinesPerFunction = 4;

// Indexed by FunctionSwitch, so the order must match that enum; aileron and elevator start on the
// same switch.
constexpr u8 kDefaultSwitches[SWITCHFUNC_LAST] = {INP_FMOD0, INP_GEAR0,   INP_MIX0,
                                                  INP_AIL_DR0, INP_AIL_DR0, INP_FMOD0};

// Lines with a source that replace their destination's value.
bool participates(const Mixer& m) {
    // Source 0 marks an unused line, and lines with another mux mode do not count towards the
    // helicopter structure.
    return (m.src & SRC_INDEX_MASK) && (m.flags & MIXER_MUX_MASK) == MUX_REPLACE;
}

// The first position of a switch source, inversion ignored; 0 for a
// source that is no switch.
u8 first_switch(u8 sw) {
    const unsigned idx = sw & SRC_INDEX_MASK;
    return INPUT_SwitchPos(idx) < 0 ? 0 : static_cast<u8>(INPUT_GetFirstSwitch(idx));
}

// The destinations follow from the protocol's order alone.
void fill_mapping(void) {
    MappedSimpleChannels& m = mapped_std_channels;
    m.aile = kVirtAile;
    m.elev = kVirtElev;
    m.pitch = kVirtPitch;
    m.rudd = 3;
    m.gear = GYROOUTPUT_GEAR;
    m.aux2 = GYROOUTPUT_AUX2;
    m.throttle = 2;
    m.actual_aile = 0;
    m.actual_elev = 1;
    // The values above stay for a function the first three entries do not name. With the order
    // elevator, aileron, throttle the loop gives actual_elev 0, actual_aile 1 and throttle 2.
    const u8* map = STDMIXER_ChannelMap();
    for (u8 ch = 0; ch < 3; ++ch) {
        if (map[ch] == INP_THROTTLE) m.throttle = ch;
        else if (map[ch] == INP_AILERON) m.actual_aile = ch;
        else if (map[ch] == INP_ELEVATOR) m.actual_elev = ch;
    }
}

void save_switch(u8 dest, FunctionSwitch type, u8 thold_sw) {
    // The stored source may be a later position, since STDMIXER_InitSwitches takes it from a
    // switched line; going back to the first position makes sw + p below count from the right
    // place.
    const u8 sw = first_switch(mapped_std_channels.switches[type]);
    Mixer mixers[kLinesPerFunction + 1];
    const int count = MIXER_GetMixers(dest, mixers, kLinesPerFunction);
    if (count == 0) return;
    // The hold line is the last one when its switch is another switch than
    // the flight modes'; Idle Up 2 shares the switch of Idle Up 1.
    Mixer hold;
    const bool has_hold = thold_sw && count > 2 &&
                          first_switch(mixers[count - 1].sw) != first_switch(mixers[1].sw);
    if (has_hold) hold = mixers[count - 1];
    const int positions = INPUT_NumSwitchPos(sw);
    const int lines = positions > 1 ? positions : 1;
    const int found = has_hold ? count - 1 : count;
    // The first line has no switch and so covers the first position; line p is tied to position p.
    mixers[0].sw = 0;
    for (int p = 1; p < lines; ++p) {
        if (p >= found) mixers[p] = mixers[p - 1];
        mixers[p].sw = static_cast<u8>(sw + p);
    }
    int n = lines;
    if (has_hold) {
        // Inverted, so the hold line is on while the switch is away from its first position.
        hold.sw = static_cast<u8>(thold_sw | SRC_INVERT);
        mixers[n++] = hold;
    }
    MIXER_SetMixers(mixers, n);
}

void set_safety(Limit& limit, u8 sw, s16 value) {
    limit.safetysw = sw;
    limit.safetyval = value;
}
}  // namespace

void STDMIXER_Preset(void) {
    if (Model.mixer_mode != MIXER_STANDARD) return;
    fill_mapping();
    // Defaults go in before the model is read, so a function without a switched line still has a
    // switch to save.
    for (int f = 0; f < SWITCHFUNC_LAST; ++f) mapped_std_channels.switches[f] = kDefaultSwitches[f];
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

unsigned STDMIXER_ValidateTraditionModel(void) {
    fill_mapping();
    const MappedSimpleChannels& map = mapped_std_channels;
    int throttle = 0, pitch = 0, gyro = 0, drexp = 0;
    for (const Mixer& m : Model.mixers) {
        if (!participates(m)) continue;
        if (m.dest == kLastVirt) return 0;
        if (m.dest == map.pitch) pitch++;
        else if (m.dest == map.throttle) throttle++;
        else if (m.dest == map.gear || m.dest == map.aux2) gyro++;
        else if (m.dest == map.aile || m.dest == map.elev || m.dest == map.rudd) drexp++;
    }
    int cyclic = 0;
    for (int ch = 0; ch < NUM_OUT_CHANNELS; ++ch) {
        const u8 t = Model.templates[ch];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3) cyclic++;
    }
    // Three lines each for throttle and pitch, with a fourth pitch line allowed for hold; gear and
    // aux2 are counted together, and the 9 is three lines for each of aileron, elevator and
    // rudder.
    return throttle == 3 && (pitch == 3 || pitch == 4) && gyro >= 3 && drexp == 9 && cyclic == 3;
}

void STDMIXER_InitSwitches(void) {
    MappedSimpleChannels& map = mapped_std_channels;
    const u8 safety = Model.limits[map.throttle].safetysw;
    // Without a safety switch on the throttle, the hold switch keeps its earlier value.
    if (safety) map.switches[SWITCHFUNC_HOLD] = safety & SRC_INDEX_MASK;
    struct Rule {
        u8 dest1, dest2;
        FunctionSwitch func;
    };
    const Rule rules[] = {{map.gear, map.aux2, SWITCHFUNC_GYROSENSE},
                          {map.rudd, map.rudd, SWITCHFUNC_DREXP_RUD},
                          {map.aile, map.aile, SWITCHFUNC_DREXP_AIL},
                          {map.elev, map.elev, SWITCHFUNC_DREXP_ELE},
                          {kVirtPitch, kVirtPitch, SWITCHFUNC_FLYMODE}};
    unsigned found = 0;
    constexpr unsigned kAll = (1u << (sizeof rules / sizeof rules[0])) - 1;
    for (const Mixer& m : Model.mixers) {
        if (found == kAll) break;
        if (!participates(m) || !m.sw) continue;
        for (unsigned r = 0; r < sizeof rules / sizeof rules[0]; ++r) {
            if (m.dest != rules[r].dest1 && m.dest != rules[r].dest2) continue;
            // The first switched line of a function decides. On pitch this keeps a hold line,
            // which comes last, from being taken for the flight mode switch.
            if (!(found & (1u << r))) map.switches[rules[r].func] = m.sw & SRC_INDEX_MASK;
            found |= 1u << r;
            break;
        }
    }
}

void STDMIXER_SaveSwitches(void) {
    const MappedSimpleChannels& map = mapped_std_channels;
    save_switch(map.gear, SWITCHFUNC_GYROSENSE, 0);
    save_switch(map.aux2, SWITCHFUNC_GYROSENSE, 0);
    save_switch(map.aile, SWITCHFUNC_DREXP_AIL, 0);
    save_switch(map.elev, SWITCHFUNC_DREXP_ELE, 0);
    save_switch(map.rudd, SWITCHFUNC_DREXP_RUD, 0);
    save_switch(map.throttle, SWITCHFUNC_FLYMODE, 0);
    // Pitch alone passes a hold switch; throttle shares its flight mode switch but gets no hold
    // line.
    save_switch(map.pitch, SWITCHFUNC_FLYMODE, first_switch(map.switches[SWITCHFUNC_HOLD]));
}

void STDMIXER_SetChannelOrderByProtocol(void) {
    fill_mapping();
    MappedSimpleChannels& map = mapped_std_channels;
    const Limit* safety = nullptr;
    for (int ch = 0; ch < 3; ++ch)
        if (Model.limits[ch].safetysw) safety = &Model.limits[ch];
    if (safety) {
        // Both values are read before the clearing below, because safety may point at one of the
        // limits being cleared.
        const u8 sw = safety->safetysw;
        const s16 value = safety->safetyval;
        set_safety(Model.limits[map.actual_aile], 0, 0);
        set_safety(Model.limits[map.actual_elev], 0, 0);
        set_safety(Model.limits[map.throttle], sw, value);
    }
    Model.templates[map.throttle] = MIXERTEMPLATE_COMPLEX;
    Model.templates[map.actual_aile] = MIXERTEMPLATE_CYC1;
    Model.templates[map.actual_elev] = MIXERTEMPLATE_CYC2;
    // Only the stick lines of the three remapped channels move; the gyro
    // and any other output keep their own throttle-sourced lines.
    for (Mixer& m : Model.mixers) {
        // Without a source the line no longer participates, so STDMIXER_ValidateTraditionModel
        // does not reject the model over it.
        if (m.dest == kLastVirt) m.src = 0;
        else if (participates(m) && (m.src & SRC_INDEX_MASK) == INP_THROTTLE && m.dest < 3)
            m.dest = map.throttle;
    }
    Model.templates[kLastVirt] = MIXERTEMPLATE_NONE;
    MIXER_SetMixers(nullptr, 0);
    for (unsigned t = 0; t < NUM_TIMERS; ++t) {
        // A timer with any source now follows the throttle's output channel; timers without one
        // stay so, but are reset as well.
        if (Model.timer[t].src) Model.timer[t].src = static_cast<u8>(map.throttle + SRC_CHANNEL_FIRST);
        TIMER_Reset(t);
    }
}

const char* STDMIXER_ModeName(int mode) { return mode == MIXER_ADVANCED ? "Advanced" : "Standard"; }

const u8* STDMIXER_ChannelMap(void) { return CurrentProtocolChannelMap ? CurrentProtocolChannelMap : EATRG0; }
