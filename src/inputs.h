// Input sources: numbering, names, switch geometry, selection and the
// per-pass change check that lets a moved control pick itself.
#pragma once
#include "common.h"
#include "config/tx.h"

// Transmitter inputs, source indices 1..25.
enum Input : u8 {
    INP_NONE = 0,
    INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER, INP_AUX2,
    INP_HOLD0, INP_HOLD1,
    INP_TRN0, INP_TRN1,
    INP_FMOD0, INP_FMOD1, INP_FMOD2,
    INP_MIX0, INP_MIX1, INP_MIX2,
    INP_GEAR0, INP_GEAR1,
    INP_AIL_DR0, INP_AIL_DR1,
    INP_SWA0, INP_SWA1, INP_SWA2,
    INP_SWB0, INP_SWB1, INP_SWB2,
    INP_LAST,
};

// Source number: bits 0..6 the index, bit 7 inverted.
constexpr u8 SRC_INVERT = 0x80;
constexpr u8 SRC_INDEX_MASK = 0x7f;
constexpr u8 NUM_STICKS = 4;
constexpr u8 NUM_ANALOG_INPUTS = 5;
constexpr u8 NUM_INPUTS = INP_LAST - 1;  // 25
constexpr u8 SRC_CHANNEL_FIRST = 26;     // output channels 1..16
constexpr u8 SRC_VIRT_FIRST = 42;        // virtual channels 1..10
constexpr u8 SRC_PPM_FIRST = 52;         // trainer input channels 1..8
constexpr u8 SRC_LAST = 59;

// Names, written into `str` (room for 16 bytes and a virtual-channel name).
char* INPUT_SourceName(char* str, unsigned src);
char* INPUT_SourceNameReal(char* str, unsigned src);
char* INPUT_SourceNameAbbrevSwitch(char* str, unsigned src);
char* INPUT_SourceNameAbbrevSwitchReal(char* str, unsigned src);
const char* INPUT_ButtonName(unsigned button);
const char* INPUT_MapSourceName(unsigned idx, unsigned* val);

int INPUT_SwitchPos(unsigned src);
int INPUT_NumSwitchPos(unsigned src);
// Position 0 of the switch that sw belongs to; sw itself when it is no switch.
int INPUT_GetFirstSwitch(unsigned sw);

int INPUT_SelectSource(int src, int dir, u8* changed);
int INPUT_SelectAbbrevSource(int src, int dir);
int INPUT_GetAbbrevSource(int origval, int newval, int dir);
int INPUT_SelectInput(int src, int new_source, u8* changed);

// Physical stick input <-> logical input for the stick mode; its own
// inverse. Inline: every pass maps every input and trim with it.
inline unsigned MIXER_MapChannel(unsigned channel) {
    const u8 mode = Transmitter.mode;
    if ((mode == MODE_2 || mode == MODE_4) && (channel == INP_ELEVATOR || channel == INP_THROTTLE))
        return channel == INP_ELEVATOR ? INP_THROTTLE : INP_ELEVATOR;
    if ((mode == MODE_3 || mode == MODE_4) && (channel == INP_AILERON || channel == INP_RUDDER))
        return channel == INP_AILERON ? INP_RUDDER : INP_AILERON;
    return channel;
}

void INPUT_CheckChanges(void);
