// The protocol manager: the table of known protocols, the module loader and
// the one doorway through which the firmware talks to the loaded protocol.
#pragma once
#include "common.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/interface.h"
#include "protocol/protocols.h"

// Bits of proto_state.
enum : u8 {
    PROTO_STATE_LOADED = 1,
    PROTO_STATE_READY = 2,
    PROTO_STATE_BINDING = 4,
    PROTO_STATE_BIND_DIALOG = 8,
    PROTO_STATE_MODULE_DIALOG = 16,
};
constexpr u32 STICK_MOVEMENT = 3000;
constexpr u32 BIND_FOREVER = 0xFFFFFFFF;

enum Safety : u8 { SAFE_NONE = 0, SAFE_MIN = 1, SAFE_ZERO = 2, SAFE_MAX = 3 };

extern volatile u8 proto_state;
extern volatile u32 bind_time;
extern const char* const MODULE_NAME[MAX_MODULES];
extern const u8 AETRG0[5];
extern const u8 EATRG0[5];
extern const u8 TAERG0[5];
extern const u8* CurrentProtocolChannelMap;

const char* PROTOCOL_GetName(u16 idx);
const char* PROTOCOL_Name(void);
enum Radio PROTOCOL_GetRadio(u16 idx);
int PROTOCOL_HasModule(int idx);
int PROTOCOL_HasPowerAmp(int idx);
int PROTOCOL_MapChannel(int input, int default_ch);

void PROTOCOL_Load(int no_dlg);
void PROTOCOL_Init(u8 force);
void PROTOCOL_DeInit(void);
void PROTOCOL_Bind(void);
void PROTOCOL_SetBindState(u32 msec);
u32 PROTOCOL_Binding(void);
u8 PROTOCOL_WaitingForSafe(void);
u64 PROTOCOL_CheckSafe(void);
void PROTOCOL_CheckDialogs(void);
void PROTOCOL_InitModules(void);
int PROTOCOL_SticksMoved(int init);

// Forwarded to the loaded module, with a fixed answer when none matches.
u8 PROTOCOL_AutoBindEnabled(void);
int PROTOCOL_NumChannels(void);
int PROTOCOL_DefaultNumChannels(void);
u32 PROTOCOL_CurrentID(void);
void PROTOCOL_ChangedID(void);
u32 PROTOCOL_MaximumID(void);
const char** PROTOCOL_GetOptions(void);
void PROTOCOL_SetOptions(void);
int PROTOCOL_OptionsPage(void);
const u8* PROTOCOL_GetChannelMap(void);
int PROTOCOL_GetTelemetryState(void);
int PROTOCOL_GetTelemetryType(void);
void PROTOCOL_ResetTelemetry(void);
int PROTOCOL_RangeTest(int on);

// Within the manager: whether the loaded image is the model's protocol, and
// its command entry (only ever called when it is).
bool module_matches(void);
uintptr_t module_cmd(ProtoCmds cmd);
