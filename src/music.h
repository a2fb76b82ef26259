// Tunes on the buzzer, played by the tick's sound slot.
#pragma once
#include "common.h"

enum Music : u8 {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_INACTIVITY_ALARM,
    MUSIC_TOTAL,
};

void SOUND_Init(void);
u16 SOUND_Callback(void);
void MUSIC_Play(Music music);
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void));
