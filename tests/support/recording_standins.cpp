// Recording versions of the firmware's stand-ins (src/music.cpp, the piezo
// driver, the module switch, the GUI and page entry points), linked into the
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

void GUI_HandleButtons(u8) {}
void GUI_HandleInput(int source, int) {
    placeholder_log.gui_input_source = source;
    ++placeholder_log.gui_inputs;
}
void GUI_DrawScreen(void) {}
void GUI_RefreshScreen(void) {}

void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) { ++placeholder_log.page_tests; }
void PAGE_ShowLowBattDialog(void) { ++placeholder_log.low_batt_dialogs; }
void PAGE_ShowWarning(const char*, const char* str) {
    ++placeholder_log.warnings;
    strlcpy(placeholder_log.last_warning, str, sizeof placeholder_log.last_warning);
}
void PAGE_ShowSafetyDialog(void) { ++placeholder_log.safety_dialogs; }
void PAGE_ShowBindingDialog(u8 update) {
    ++placeholder_log.binding_dialogs;
    if (update) ++placeholder_log.binding_updates;
}
void PAGE_CloseBindingDialog(void) { ++placeholder_log.binding_closes; }
void PAGE_ShowModuleDialog(const char** missing) {
    ++placeholder_log.module_dialogs;
    for (int i = 0; i < 5; ++i) placeholder_log.module_list[i] = missing[i];
}
int PAGE_DialogVisible(void) { return placeholder_log.dialog_visible; }
