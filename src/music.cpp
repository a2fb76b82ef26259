// Tunes on the buzzer. Until the music engine lands nothing plays.
#include "music.h"

void MUSIC_Play(Music) {}
