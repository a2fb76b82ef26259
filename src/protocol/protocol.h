// The protocol manager.
#pragma once
#include "common.h"

void PROTOCOL_Init(u8 force);
void PROTOCOL_DeInit(void);
void PROTOCOL_InitModules(void);
void PROTOCOL_CheckDialogs(void);
void PROTOCOL_Load(int no_dlg);
const char* PROTOCOL_GetName(u16 idx);
// A Radio value; TX_MODULE_LAST for protocols without a radio chip.
int PROTOCOL_GetRadio(u16 idx);
int PROTOCOL_HasPowerAmp(int idx);
// Per option: its name, its value texts, a null; one more null at the end.
const char** PROTOCOL_GetOptions(void);

// Stick inputs the protocol expects on channels 1..5.
extern const u8 AETRG0[5];
extern const u8 EATRG0[5];
extern const u8 TAERG0[5];
extern const u8* CurrentProtocolChannelMap;
