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

// Loads the event's tune from media/sound.ini and starts it, replacing any
// tune or beep still sounding.
void MUSIC_Play(Music music);
// Loads the tune without playing it; 0 on success.
int MUSIC_GetSound(Music music);
// A note name (a..g, x for sharp, octave 0..4) as a note number; 0 is a rest.
u8 MUSIC_GetNote(const char* name);
// Hz of a note number (0 for a rest or a note past 16 bits).
u16 MUSIC_NoteFrequency(u8 note);

// The buzzer driver. Frequency 0 or volume 0 silences the output; volume is
// 0..100. The callbacks return the milliseconds until their next call, 0 to
// stop.
void SOUND_Init(void);
u16 SOUND_Callback(void);
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void));
void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void), u8 vibrate);
void SOUND_Stop(void);
