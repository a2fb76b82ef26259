// Debounced button events for an ordered list of registered handlers.
#pragma once
#include "common.h"

enum : u8 {
    BUT_NONE = 0,
    BUT_TRIM_LV_NEG = 1, BUT_TRIM_LV_POS, BUT_TRIM_RV_NEG, BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG, BUT_TRIM_LH_POS, BUT_TRIM_RH_NEG, BUT_TRIM_RH_POS,
    BUT_LEFT, BUT_RIGHT, BUT_DOWN, BUT_UP, BUT_ENTER, BUT_EXIT,
    BUT_LAST = 15,
};

enum ButtonFlags : u8 {
    BUTTON_PRESS = 1,
    BUTTON_RELEASE = 2,
    BUTTON_LONGPRESS = 4,
    BUTTON_HAD_LONGPRESS = 64,
    BUTTON_PRIORITY = 128,  // registration only: ask this handler first
};

// One registration, owned by the registrant; the handler list links through it.
struct buttonAction {
    u32 button;
    u8 flags;
    // Non-zero when the event is handled.
    unsigned (*callback)(u32 buttons, unsigned flags, void* data);
    void* data;
    buttonAction* next;
};

extern buttonAction* buttonHEAD;
extern buttonAction* buttonPressed;
extern u8 interrupt_longpress;

void BUTTON_RegisterCallback(buttonAction* action, u32 button, unsigned flags,
                             unsigned (*callback)(u32 buttons, unsigned flags, void* data), void* data);
void BUTTON_UnregisterCallback(buttonAction* action);
void BUTTON_InterruptLongPress(void);
void BUTTON_Handler(void);
