// Gyro sense: which channel carries the gyro gain and the gain in percent
// for each position of the gyro switch.
#include <string.h>

#include "mixer.h"
#include "mixer_standard.h"
#include "misc/printf.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "pages/text/standard/common_standard.h"

namespace {
// Shows the gyro gain for each switch position and lets the lines move between two output
// channels. collect() finds the lines, caches their gains as percentages in pagemem and notes the
// channel in use. gain_cb() updates the cache and the mixer line together, while output_cb() has
// move_lines() rewrite the lines for the other channel. PAGE_GyroSenseInit() builds the widgets
// only when the number of lines fits the switch.
constexpr int kMaxGyroLines = 3;
gyrosense_page& state(void) { return pagemem.u.gyrosense_page; }

// The gyro lines: on AUX2 when it has any, else on GEAR.
int collect(void) {
    Mixer** lines = state().mixer_ptr;
    int n = STDMIX_GetMixers(lines, mapped_std_channels.aux2, kMaxGyroLines);
    if (!n) n = STDMIX_GetMixers(lines, mapped_std_channels.gear, kMaxGyroLines);
    // Maps a scalar of -100 to 100 onto 0 to 100 percent: -100 gives 0, 0 gives 50 and 60 gives
    // 80. An odd scalar is rounded down, so 61 also gives 80.
    for (int i = 0; i < n; ++i) state().output[i] = static_cast<u8>((lines[i]->scalar + 100) / 2);
    if (n) state().gyro_output = static_cast<GyroOutputChannel>(lines[0]->dest);
    return n;
}

void move_lines(GyroOutputChannel to) {
    Mixer copies[kMaxGyroLines];
    int n = 0;
    // Copies the lines before the templates are changed, since mixer_ptr points into the model.
    for (Mixer* m : state().mixer_ptr)
        if (m) copies[n++] = *m;
    for (int i = 0; i < n; ++i) copies[i].dest = to;
    const u8 other = to == GYROOUTPUT_GEAR ? GYROOUTPUT_AUX2 : GYROOUTPUT_GEAR;
    MIXER_SetTemplate(to, MIXERTEMPLATE_EXPO_DR);
    MIXER_SetTemplate(other, MIXERTEMPLATE_NONE);
    MIXER_SetMixers(copies, n);
    // Refreshes the pointers and cached gains before the redraw. It looks at AUX2 first, so a move
    // to GEAR is seen only when no AUX2 line is left.
    collect();
    for (guiTextSelect_t& s : gui_objs.u.stdgyro.gyro) _GUI_Redraw(&s.header);
}

const char* output_cb(guiObject_t*, int dir, void*) {
    s32 v = state().gyro_output;
    u8 changed = 0;
    // The step is 2 because the two choices are channels 5 and 7; a step of 1 would stop on the
    // channel between them.
    v = GUI_TextSelectHelper(v, GYROOUTPUT_GEAR, GYROOUTPUT_AUX2, static_cast<s8>(dir), 2, 2, &changed);
    if (changed) move_lines(static_cast<GyroOutputChannel>(v));
    const bool gear = v == GYROOUTPUT_GEAR;
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, gear ? "%s/%s5" : "%s/%s7", gear ? "GEAR" : "AUX2", "Ch");
    return tempstring;
}

const char* gain_cb(guiObject_t*, int dir, void* data) {
    const uintptr_t i = reinterpret_cast<uintptr_t>(data);
    s32 v = state().output[i];
    u8 changed = 0;
    v = GUI_TextSelectHelper(v, 0, 100, static_cast<s8>(dir), 1, 2, &changed);
    if (changed && state().mixer_ptr[i]) {
        state().output[i] = static_cast<u8>(v);
        // Reverses the conversion in collect(): 80 percent gives (80 - 50) * 2 = 60. The scalar
        // ends up even and within -100 to 100, which fits s8.
        state().mixer_ptr[i]->scalar = static_cast<s8>((v - 50) * 2);
    }
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d%%", static_cast<int>(v));
    return tempstring;
}

const char* value_label_cb(guiObject_t*, const void* data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s %d", "Value", static_cast<int>(reinterpret_cast<uintptr_t>(data)));
    return tempstring;
}
}  // namespace

void PAGE_GyroSenseInit(int) {
    PAGE_SetModal(0);
    // Clears pointers and gains left in the shared page memory before collect() fills them.
    memset(&state(), 0, sizeof state());
    const int positions = STDMIX_ExpectedLines(mapped_std_channels.switches[SWITCHFUNC_GYROSENSE]);
    // At least one line is expected, so finding none on either channel also ends here. The header
    // is created only afterwards, because the message must be the only widget.
    if (collect() != positions) {
        STDMIX_ShowInvalid();
        return;
    }
    PAGE_ShowHeader("Gyro sense");
    stdgyro_obj& o = gui_objs.u.stdgyro;
    const LabelDesc* label = &Display.font[LABEL_STYLE_LABEL];
    const LabelDesc* textsel = &Display.font[LABEL_STYLE_TEXTSEL];
    GUI_CreateLabelBox(&o.chanlbl, 0, 2, 10, 1, label, nullptr, nullptr, "Channel");
    GUI_CreateTextSelectPlate(&o.chan, 10, 2, 10, 1, textsel, nullptr, output_cb, nullptr);
    // The index is both the row and the callback data, so gain_cb() uses it to select the cached
    // gain and the line.
    for (uintptr_t i = 0; i < static_cast<uintptr_t>(positions); ++i) {
        void* data = reinterpret_cast<void*>(i);
        GUI_CreateLabelBox(&o.gyrolbl[i], 0, static_cast<u16>(i + 3), 10, 1, label, value_label_cb, nullptr, data);
        GUI_CreateTextSelectPlate(&o.gyro[i], 10, static_cast<u16>(i + 3), 5, 1, textsel, nullptr, gain_cb, data);
    }
}
