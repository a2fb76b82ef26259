// The standard (helicopter) mixer mode: which channels and switches carry
// each helicopter function, the check that a model has that structure, and
// the rewrite of the function lines when a switch assignment changes.
#pragma once
#include "common.h"

enum FunctionSwitch : u8 {
    SWITCHFUNC_FLYMODE = 0,
    SWITCHFUNC_HOLD,
    SWITCHFUNC_GYROSENSE,
    SWITCHFUNC_DREXP_AIL,
    SWITCHFUNC_DREXP_ELE,
    SWITCHFUNC_DREXP_RUD,
    SWITCHFUNC_LAST,
};

enum GyroOutputChannel : u8 { GYROOUTPUT_GEAR = 4, GYROOUTPUT_AUX2 = 6 };

// Mixer destinations (0..15 outputs, from 16 the virtual channels) and
// output channels of each function.
struct MappedSimpleChannels {
    u8 aile;
    u8 elev;
    u8 throttle;
    u8 rudd;
    u8 pitch;
    u8 gear;
    u8 aux2;
    u8 actual_aile;
    u8 actual_elev;
    u8 switches[SWITCHFUNC_LAST];  // source of each function switch
};
extern struct MappedSimpleChannels mapped_std_channels;

// After every model read: the mapping, and for a standard model its switches
// and function lines.
void STDMIXER_Preset(void);
// 1 when the model has the standard helicopter structure.
unsigned STDMIXER_ValidateTraditionModel(void);
void STDMIXER_InitSwitches(void);
void STDMIXER_SaveSwitches(void);
// After a protocol change in standard mode: throttle, aileron and elevator
// onto the channels the protocol expects.
void STDMIXER_SetChannelOrderByProtocol(void);
const char* STDMIXER_ModeName(int mode);
// The inputs on channels 1..5: the protocol's order, or elevator, aileron,
// throttle, rudder, gear when it names none.
const u8* STDMIXER_ChannelMap(void);
