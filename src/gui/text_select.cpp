// Stepping a value the way a text select does: a short step for a single
// press, a long step while the key is held, stopping at the limits.
#include "gui/gui.h"

s32 GUI_TextSelectHelper(s32 value, s32 min, s32 max, s8 dir, u32 shortstep, u32 longstep,
                         u8* changed) {
    const s32 step = static_cast<s32>(dir == 1 || dir == -1 ? shortstep : longstep);
    s32 next = value;
    if (dir > 0 && value < max) next = value + step > max ? max : value + step;
    if (dir < 0 && value > min) next = value - step < min ? min : value - step;
    if (changed) *changed = next != value;
    return next;
}
