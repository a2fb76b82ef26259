// The dialogs other subsystems raise over any page: safety, binding,
// warnings, missing modules and two confirmations. At most one is open, in
// gui_objs.dialog. Every dialog text also goes to the trace port as the
// dialog opens and whenever its text changes, so a run without a screen (the
// emulator headless, a debugger) still learns why a model sends nothing.
#include <string.h>

#include "config/model.h"
#include "inputs.h"
#include "misc/misc.h"
#include "misc/printf.h"
#include "mixer.h"
#include "pages/text/pagemem.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/mcu/stm32/trace.h"
#include "timer.h"

namespace {
constexpr u64 kAllSlots = ~u64{0};
constexpr int kThrottleDefault = 27;  // output channel 3, counted from 25

guiDialog_t* dialog;
u32 dialogcrc;
char dlg_string[64];
// The safety slots not yet accepted by the user.
u64 safety_enabled = kAllSlots;

// The open common dialog; a dialog removed by any path is no longer open.
guiDialog_t* open_dialog(void) {
    if (dialog && objDIALOG != &dialog->header) dialog = nullptr;
    return dialog;
}

bool open_with(void (*callback)(u8, void*)) { return open_dialog() && dialog->CallBack == callback; }

void trace(const char* text) {
    if (text[0]) TRACE_Message(text);
}

// Without a text callback `data` is the dialog's text.
void create_dialog(const char* (*string_cb)(guiObject_t*, void*), void (*callback)(u8, void*), DialogType type,
                   void* data) {
    dialog = &gui_objs.dialog;
    GUI_CreateDialog(dialog, 1, 1, 22, 10, nullptr, string_cb, callback, type, data);
    trace(string_cb ? string_cb(nullptr, data) : static_cast<const char*>(data));
}

u32 text_crc(const char* text) { return Crc(text, static_cast<u32>(strlen(text))); }

u64 unsafe_mask(void) { return PROTOCOL_CheckSafe() & safety_enabled; }

int lowest_slot(u64 mask) {
    for (int i = 0; i < NUM_SOURCES; ++i)
        if (mask >> i & 1) return i;
    return -1;
}

void start_protocol(void) {
    PROTOCOL_Init(1);
    safety_enabled = kAllSlots;
}

// Describes the first unsafe slot into tempstring.
void safety_text(u64 mask) {
    tempstring[0] = 0;
    const int slot = lowest_slot(mask);
    if (slot < 0) return;
    // Slot 0 is the throttle's output channel, the one the protocol manager checks.
    const unsigned src = slot == 0 ? static_cast<unsigned>(PROTOCOL_MapChannel(INP_THROTTLE, kThrottleDefault) + 1)
                                   : static_cast<unsigned>(slot);
    const s32 value = src >= SRC_CHANNEL_FIRST ? MIXER_GetChannel(src - SRC_CHANNEL_FIRST, APPLY_SAFETY)
                                               : MIXER_GetInputs()[src];
    const u8 safety = Model.safety[slot];
    const int safe = safety == SAFE_MIN ? -100 : safety == SAFE_MAX ? 100 : 0;
    char name[32];
    INPUT_SourceName(name, src);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%s is %d%%,\nsafe value = %d%%", name, static_cast<int>(value / 100),
                 safe);
}

const char* safety_string_cb(guiObject_t* obj, void*) {
    if (obj && text_crc(tempstring) == dialogcrc) return tempstring;
    safety_text(unsafe_mask());
    return tempstring;
}

void safety_ok_cb(u8, void*) {
    dialog = nullptr;
    const int slot = lowest_slot(unsafe_mask());
    if (slot >= 0) safety_enabled &= ~(u64{1} << slot);
    if (!unsafe_mask()) start_protocol();
}

void binding_ok_cb(u8, void*) {
    dialog = nullptr;
    PROTOCOL_SetBindState(0);
}

void warning_ok_cb(u8, void*) { dialog = nullptr; }

const char* invalid_mixer_text(guiObject_t*, void*) { return "Model needs reset\nfor standard mixer"; }

void invalid_mixer_cb(u8 state, void* data) {
    dialog = nullptr;
    if (state != 1) return;
    memset(Model.mixers, 0, sizeof Model.mixers);
    memset(Model.limits, 0, sizeof Model.limits);
    CONFIG_ReadTemplate("heli_std.ini");
    if (data) _GUI_Redraw(static_cast<guiObject_t*>(data));
}

const char* reset_timer_text(guiObject_t*, void* data) {
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Do you really want\nto reset the\n permanent timer %d?",
                 static_cast<int>(reinterpret_cast<intptr_t>(data)) + 1);
    return tempstring;
}

void reset_timer_cb(u8 state, void* data) {
    dialog = nullptr;
    if (state != 1) return;
    Model.timer[reinterpret_cast<intptr_t>(data)].val = 0;
    TIMER_Init();
}
}  // namespace

void PAGE_ShowSafetyDialog(void) {
    const u64 unsafe = unsafe_mask();
    if (!open_dialog()) {
        // The source may have become safe since the check: then there is nothing to show.
        if (!unsafe) {
            start_protocol();
            return;
        }
        // The text first, so the dialog is never drawn blank.
        safety_text(unsafe);
        dialogcrc = text_crc(tempstring);
        create_dialog(safety_string_cb, safety_ok_cb, dtOk, nullptr);
        return;
    }
    if (dialog->CallBack != safety_ok_cb) return;  // another dialog first
    if (!unsafe) {
        DialogClose(&dialog->header, 0);
        if (PROTOCOL_WaitingForSafe()) start_protocol();
        safety_enabled = kAllSlots;
        return;
    }
    safety_text(unsafe);
    const u32 crc = text_crc(tempstring);
    if (crc == dialogcrc) return;
    _GUI_Redraw(&dialog->header);
    dialogcrc = crc;
    trace(tempstring);
}

void PAGE_ShowBindingDialog(u8 update) {
    if (open_dialog() ? !open_with(binding_ok_cb) : update) return;
    char name[10];
    strlcpy(name, Model.name, sizeof name);
    // The dialog keeps its own copy: tempstring belongs to whichever callback ran last.
    tfp_snprintf(dlg_string, sizeof dlg_string, "Binding %s...\nPress ENT to stop", name);
    const u32 left = PROTOCOL_Binding();
    if (left != BIND_FOREVER) {
        const size_t len = strlen(dlg_string);
        tfp_snprintf(dlg_string + len, static_cast<int>(sizeof dlg_string - len), "\n%d seconds left",
                     static_cast<int>(left / 1000));
    }
    const u32 crc = text_crc(dlg_string);
    if (!dialog)
        create_dialog(nullptr, binding_ok_cb, dtOk, dlg_string);
    else if (crc != dialogcrc) {
        _GUI_Redraw(&dialog->header);
        trace(dlg_string);
    }
    dialogcrc = crc;
}

void PAGE_CloseBindingDialog(void) {
    if (open_with(binding_ok_cb)) DialogClose(&dialog->header, 0);
}

void PAGE_ShowWarning(const char*, const char* str) {
    if (open_dialog()) return;
    strlcpy(dlg_string, str, sizeof dlg_string);
    create_dialog(nullptr, warning_ok_cb, dtOk, dlg_string);
}

void PAGE_ShowLowBattDialog(void) { PAGE_ShowWarning(nullptr, "Battery too low,\ncan't save!"); }

void PAGE_ShowModuleDialog(const char** missing) {
    if (open_dialog()) return;
    strlcpy(tempstring, "Missing Modules:\n", TEMPSTRING_SIZE);
    const size_t len = strlen(tempstring);
    char* const end = tempstring + len;
    const int room = static_cast<int>(TEMPSTRING_SIZE - len);
    if (missing[MULTIMOD]) {
        tfp_snprintf(end, room, "%s", missing[MULTIMOD]);
    } else {
        int first = 0;
        while (first < MULTIMOD && !missing[first]) ++first;
        bool more = false;
        for (int i = first + 1; i < MULTIMOD; ++i) more = more || missing[i];
        if (first < MULTIMOD) tfp_snprintf(end, room, more ? " %s ..." : " %s", missing[first]);
    }
    PAGE_ShowWarning(nullptr, tempstring);
}

void PAGE_ShowInvalidStandardMixerDialog(void* guiObj) {
    if (open_dialog()) return;
    create_dialog(invalid_mixer_text, invalid_mixer_cb, dtOkCancel, guiObj);
}

void PAGE_ShowResetPermTimerDialog(void*, void* data) {
    if (open_dialog()) return;
    create_dialog(reset_timer_text, reset_timer_cb, dtOkCancel, data);
}

int PAGE_DialogVisible(void) { return open_dialog() ? 1 : 0; }
