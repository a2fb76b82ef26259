// The piezo buzzer on TIM2 channel 2 (PA1). Until its driver lands the buzzer
// stays silent.
#include "music.h"

void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void SOUND_SetFrequency(unsigned, unsigned) {}
void SOUND_StartWithoutVibrating(unsigned, u16 (*)(void)) {}
