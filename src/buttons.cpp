// Button events: a scan every call, 80 ms of hold-off after any change to
// ride out contact bounce, long-press repeats, and delivery to the first
// registered handler that takes the event. A release goes only to the
// handler that took the press, so a dialog that opened on a press does not
// see the release meant for the page below it.
#include "buttons.h"

#include "autodimmer.h"
#include "target/drivers/input/button_matrix.h"
#include "target/drivers/mcu/stm32/clock.h"

buttonAction* buttonHEAD;
buttonAction* buttonPressed;
u8 interrupt_longpress;

namespace {
constexpr u32 kHoldOffMs = 80;
constexpr u32 kLongPressMs = 500;
constexpr u32 kRepeatMs = 100;

u32 last_buttons;
u32 last_buttons_pressed;
u32 long_press_at;
u8 longpress_release;
u32 last_button_time;

bool later(u32 a, u32 b) { return static_cast<s32>(a - b) > 0; }

void dispatch(u32 mask, unsigned kind) {
    for (buttonAction* a = buttonHEAD; a; a = a->next) {
        if (!(a->button & mask) || !(a->flags & kind)) continue;
        if ((kind & BUTTON_RELEASE) && a != buttonPressed) continue;
        if (a->callback(mask, kind, a->data)) {
            buttonPressed = (kind & BUTTON_RELEASE) ? nullptr : a;
            return;
        }
    }
}
}  // namespace

void BUTTON_RegisterCallback(buttonAction* action, u32 button, unsigned flags,
                             unsigned (*callback)(u32, unsigned, void*), void* data) {
    BUTTON_UnregisterCallback(action);
    if (flags & BUTTON_PRIORITY) {
        action->next = buttonHEAD;
        buttonHEAD = action;
    } else {
        action->next = nullptr;
        buttonAction** tail = &buttonHEAD;
        while (*tail) tail = &(*tail)->next;
        *tail = action;
    }
    action->button = button;
    action->flags = static_cast<u8>(flags);
    action->callback = callback;
    action->data = data;
}

void BUTTON_UnregisterCallback(buttonAction* action) {
    for (buttonAction** p = &buttonHEAD; *p; p = &(*p)->next) {
        if (*p == action) {
            *p = action->next;
            return;
        }
    }
}

void BUTTON_InterruptLongPress(void) { interrupt_longpress = 1; }

void BUTTON_Handler(void) {
    const u32 now = CLOCK_getms();
    if (later(last_button_time, now)) return;
    const u32 buttons = ScanButtons();
    const u32 pressed = buttons & ~last_buttons;
    const u32 released = last_buttons & ~buttons;
    if (buttons != last_buttons) last_button_time = now + kHoldOffMs;
    if (pressed && !longpress_release) {
        AUTODIMMER_Check();
        dispatch(pressed, BUTTON_PRESS);
        last_buttons_pressed = pressed;
        long_press_at = now + kLongPressMs;
        longpress_release = 0;
        interrupt_longpress = 0;
    }
    if (released) {
        interrupt_longpress = 0;
        dispatch(released, longpress_release ? BUTTON_RELEASE | BUTTON_HAD_LONGPRESS : BUTTON_RELEASE);
        longpress_release = 0;
    }
    if (buttons && buttons == last_buttons && !interrupt_longpress && later(now, long_press_at)) {
        dispatch(last_buttons_pressed, BUTTON_LONGPRESS);
        longpress_release = 1;
        long_press_at += kRepeatMs;
    }
    last_buttons = buttons;
}
