// The system's time bases: the 1 ms tick with its three slots, the TIM4
// protocol timer, the mixer software interrupt and the two watchdogs.
#pragma once
#include "common.h"

enum MsecCallback : u8 {
    MEDIUM_PRIORITY = 0,
    LOW_PRIORITY = 1,
    TIMER_SOUND = 2,
    NUM_MSEC_CALLBACKS = 3,
};

// One byte: protocol modules read it at its fixed address.
enum mixsync_t : u8 {
    MIX_TIMER = 0,
    MIX_NOT_DONE = 1,
    MIX_DONE = 2,
};
static_assert(sizeof(mixsync_t) == 1);

extern volatile u32 msecs;
extern volatile u32 wdg_time;
extern volatile u8 msec_callbacks;
extern volatile u32 msec_cbtime[NUM_MSEC_CALLBACKS];
extern volatile mixsync_t mixer_sync;
extern volatile u8 priority_ready;
extern u16 (*volatile timer_callback)(void);

void CLOCK_Init(void);
u32 CLOCK_getms(void);
void CLOCK_SetMsecCallback(int cb, u32 msec);
void CLOCK_ClearMsecCallback(int cb);
void CLOCK_StartTimer(unsigned us, u16 (*cb)(void));
void CLOCK_StopTimer(void);
void CLOCK_RunMixer(void);
void CLOCK_StartMixer(void);
// Keeps mixer passes off while thread mode rewrites what a pass reads.
void CLOCK_HoldMixer(u8 hold);
void CLOCK_StartWatchdog(void);
void CLOCK_ResetWatchdog(void);
void _usleep(u32 x);
