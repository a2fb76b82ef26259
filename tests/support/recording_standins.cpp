// Recording versions of the firmware's stand-ins (src/music.cpp, the piezo
// driver, the GUI and page entry points), linked into the
// tests in their place so a test can see what the firmware asked for.
#include <string.h>

#include "gui/gui.h"
#include "misc/misc.h"
#include "music.h"
#include "pages/text/pages.h"
#include "support/placeholder_log.h"

PlaceholderLog placeholder_log;

void SOUND_Init(void) {}
u16 SOUND_Callback(void) { return 0; }
void MUSIC_Play(Music music) { ++placeholder_log.music_played[music]; }
void SOUND_SetFrequency(unsigned frequency, unsigned volume) {
    placeholder_log.sound_frequency = frequency;
    placeholder_log.sound_volume = volume;
}
void SOUND_StartWithoutVibrating(unsigned, u16 (*)(void)) { ++placeholder_log.beeps; }

