// Trims: positions moved by their buttons, added to a stick or a channel;
// every move is acknowledged by a beep.
#include <string.h>

#include "buttons.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "music.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

constexpr s8 kTrimMax = 100;
constexpr u32 kBeepGapMs = 150;
constexpr unsigned kCentreHz = 3951;

buttonAction button_action;
u32 last_trim_music_time;

// The stick mapping is its own inverse: map the source once, not every trim.
int trim_index(unsigned src) {
    const unsigned stored = MIXER_MapChannel(src);
    for (int i = 0; i < NUM_TRIMS; i++)
        if (Model.trims[i].src == stored) return i;
    return -1;
}

// Buttons count from 1: button 3 is bit 2. A 0 or a number over 32 gives no bit, so an unset
// button matches nothing.
u32 button_bit(u8 button) { return button >= 1 && button <= 32 ? 1u << (button - 1) : 0; }

void beep(unsigned frequency) {
    SOUND_SetFrequency(frequency, Transmitter.volume * 10u);
    SOUND_StartWithoutVibrating(100, nullptr);
}

// On/off, toggle, momentary and three-position trims act as switches.
void switch_trim(u8 type, s8* p, bool down, unsigned flags) {
    const bool press = flags & BUTTON_PRESS;
    const bool release = flags & BUTTON_RELEASE;
    switch (type) {
        case TRIM_MOMENTARY:
            if (press) *p = kTrimMax;
            else if (release) *p = -kTrimMax;
            break;
        case TRIM_3POS:
            if (press) *p = down ? -kTrimMax : kTrimMax;
            else if (release) *p = 0;
            break;
        case TRIM_ONOFF:
            if (press) *p = down ? -kTrimMax : kTrimMax;
            break;
        case TRIM_TOGGLE:
            // Any position but -100 goes to -100, so the first press from 0 switches down.
            if (press) *p = (*p == -kTrimMax) ? kTrimMax : -kTrimMax;
            break;
        default: break;
    }
}

// A step trim stops at centre on its way through and at the ends; a held
// button's repeat ends at either.
void step_trim(s8* p, bool down, unsigned flags) {
    if (flags & BUTTON_RELEASE) return;
    const bool held = flags & BUTTON_LONGPRESS;
    const int old = *p;
    // A held button moves 9 at a time: 95 goes to 104 and is cut to 100 below; 5 downward goes to
    // -4 and is set to centre.
    int now = old + (down ? -1 : 1) * (held ? 9 : 1);
    bool stop = false;
    if ((old > 0 && now <= 0) || (old < 0 && now >= 0)) {
        now = 0;
        stop = true;
    } else if (now > kTrimMax || now < -kTrimMax) {
        now = now > 0 ? kTrimMax : -kTrimMax;
        stop = true;
    }
    *p = static_cast<s8>(now);
    // Ends the repeat, so the button must be pressed again to go on past centre.
    if (stop && held) BUTTON_InterruptLongPress();
    if (now == 0) {
        beep(kCentreHz);
        return;
    }
    const u32 ms = CLOCK_getms();
    // Inside the gap only the beep is dropped; the trim has already moved.
    if (ms - last_trim_music_time <= kBeepGapMs) return;
    last_trim_music_time = ms;
    const int distance = now < 0 ? -now : now;
    const int was = old < 0 ? -old : old;
    // Held, the pitch rises with distance: 50 gives 1500 Hz. Single steps tell direction, 1300
    // outward and 1000 inward or stuck at an end.
    if (held) beep(static_cast<unsigned>(distance * 10 + 1000));
    else beep(distance > was ? 1300 : 1000);
}

}  // namespace

struct Trim* MIXER_GetAllTrims(void) { return Model.trims; }

s8* MIXER_GetTrim(unsigned i) {
    Trim& trim = Model.trims[i];
    const unsigned sw = trim.sw & SRC_INDEX_MASK;
    if (sw) {
        // Each position of the switch has its own value; the first source that is on picks it, and
        // value[0] serves when none is. The pointer leads into Model, so writing through it
        // changes the model.
        for (unsigned j = 0; j < NUM_TRIM_POSITIONS && sw + j <= SRC_LAST; j++)
            if (raw[sw + j] > 0) return &trim.value[j];
    }
    return &trim.value[0];
}

s32 MIXER_GetTrimValue(int i) {
    const s32 p = *MIXER_GetTrim(static_cast<unsigned>(i));
    const u8 step = Model.trims[i].step;
    if (step == 0) return 0;
    // The two step ranges meet at 99 and 100, p * 990 and p * 1000; from there each step adds p *
    // 100 instead of p * 10. Switch types give full travel: 100 becomes 10000.
    if (step < 100) return p * step * 10;
    if (step <= TRIM_MAX_VALUE) return p * (step - 90) * 100;
    return p * 100;
}

s32 get_trim(unsigned src) {
    const int i = trim_index(src);
    return i < 0 ? 0 : MIXER_GetTrimValue(i);
}

// Backwards, so the first trim of a source is the one left standing.
void MIXER_GetTrimsBySource(s32* trims) {
    // The array must have room for NUM_SOURCES entries; those without a trim stay 0.
    memset(trims, 0, sizeof(s32) * NUM_SOURCES);
    for (int i = NUM_TRIMS - 1; i >= 0; i--) {
        const unsigned src = MIXER_MapChannel(Model.trims[i].src);
        if (src < NUM_SOURCES) trims[src] = MIXER_GetTrimValue(i);
    }
}

unsigned MIXER_SourceHasTrim(unsigned src) { return trim_index(src) >= 0; }

void MIXER_RegisterTrimButtons(void) {
    // The one button_action is reused, so it is taken out before being registered again. The mask
    // is built from the model here, so changed trim buttons need another call.
    BUTTON_UnregisterCallback(&button_action);
    u32 mask = 0;
    for (const Trim& trim : Model.trims) mask |= button_bit(trim.pos) | button_bit(trim.neg);
    BUTTON_RegisterCallback(&button_action, mask, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS,
                            MIXER_UpdateTrim, nullptr);
}

unsigned MIXER_UpdateTrim(u32 buttons, unsigned flags, void* data) {
    (void)data;
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const Trim& trim = Model.trims[i];
        // With both buttons of a trim in the mask, down wins. The loop goes on after a match, as
        // several trims may share a button.
        const bool down = buttons & button_bit(trim.neg);
        if (!down && !(buttons & button_bit(trim.pos))) continue;
        s8* p = MIXER_GetTrim(i);
        if (trim.step > TRIM_MAX_VALUE) switch_trim(trim.step, p, down, flags);
        else step_trim(p, down, flags);
    }
    return 1;
}
