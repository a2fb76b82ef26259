// Starting, stopping and binding the model's protocol, the start-up safety
// check, the dialogs that follow the protocol's state, and the radio probe.
#include "protocol/protocol.h"

#include "cm3/cortex.h"
#include "config/tx.h"
#include "inputs.h"
#include "mixer.h"
#include "music.h"
#include "pages/text/pages.h"
#include "target/drivers/input/channels.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/spi_proto.h"

// Runs the life cycle of the model's protocol and keeps its progress in the bits of proto_state.
// PROTOCOL_Init stops the old protocol, loads the new image and marks it ready only once the
// safety check passes or is forced. PROTOCOL_InitModules probes the radios first and ends in
// either PROTOCOL_Init or a dialog about missing modules. PROTOCOL_CheckDialogs then acts on the
// state bits, showing or closing dialogs and retrying the start after the module dialog.
volatile u8 proto_state;
// A CLOCK_getms deadline, or BIND_FOREVER; it counts only while the binding bit is set.
volatile u32 bind_time;

namespace {
s32 ail_start;
s32 ele_start;

// The protocol interrupt sets the binding bit; the main loop's changes to the
// byte must not lose it.
void state_set(u8 bits) {
    cm3::IrqMask guard;
    proto_state = proto_state | bits;
}
void state_clear(u8 bits) {
    cm3::IrqMask guard;
    proto_state = proto_state & ~bits;
}
void state_assign(u8 value) {
    cm3::IrqMask guard;
    proto_state = value;
}

// Slot 0 is the throttle, wherever the protocol maps it; other slots stand for source slot - 1.
// Sources from 25 up are mixer channels: slot 26 reads channel 0, while slot 1 reads input entry
// 1.
s32 safety_value(int slot) {
    constexpr int kFirstChannelSource = 25;
    const int ch = slot == 0 ? PROTOCOL_MapChannel(INP_THROTTLE, kFirstChannelSource + 2) : slot - 1;
    if (ch >= kFirstChannelSource) return MIXER_GetChannel(static_cast<unsigned>(ch - kFirstChannelSource), APPLY_SAFETY);
    return MIXER_GetInputs()[ch + 1];
}

bool unsafe(u8 safety, s32 percent) {
    switch (safety) {
    // The percentage was truncated toward zero, so -9899 becomes -98 and is refused, while -9900
    // passes.
    case SAFE_MIN: return percent >= -98;
    case SAFE_ZERO: return percent < -1 || percent > 1;
    case SAFE_MAX: return percent <= 98;
    default: return false;
    }
}

s32 stick(int input) { return CHAN_ReadInput(static_cast<int>(MIXER_MapChannel(static_cast<unsigned>(input)))); }

// Loads each protocol image of `radio` in turn until one can tell whether
// the chip answers; true when it said the chip is missing.
bool radio_missing(int radio) {
    for (int p = PROTOCOL_NONE + 1; p < PROTOCOL_COUNT; ++p) {
        if (PROTOCOL_GetRadio(static_cast<u16>(p)) != radio) continue;
        Model.protocol = static_cast<u8>(p);
        PROTOCOL_Load(1);
        if (!module_matches()) continue;
        // An answer of 0 means this image cannot tell, so the next one for the same radio is
        // tried.
        const intptr_t answer = static_cast<intptr_t>(module_cmd(PROTOCMD_RESET));
        if (answer > 0) return false;
        if (answer < 0) return true;
    }
    return false;
}
}  // namespace

void PROTOCOL_Init(u8 force) {
    if (!force && (proto_state & PROTO_STATE_MODULE_DIALOG)) return;
    PROTOCOL_DeInit();
    PROTOCOL_Load(0);
    state_assign(PROTO_STATE_LOADED);
    // Leaving here with LOADED but not READY is the state that PROTOCOL_WaitingForSafe reports.
    if (!force && PROTOCOL_CheckSafe()) return;
    state_set(PROTO_STATE_READY);
    if (module_matches()) {
        CLOCK_StartMixer();
        module_cmd(PROTOCMD_INIT);
    } else {
        CLOCK_StopTimer();
    }
}

void PROTOCOL_DeInit(void) {
    CLOCK_StopTimer();
    if (module_matches()) module_cmd(PROTOCMD_DEINIT);
    CLOCK_StartMixer();
    state_assign(0);
}

void PROTOCOL_Bind(void) {
    if (!(proto_state & PROTO_STATE_LOADED)) PROTOCOL_Init(0);
    // PROTOCOL_Init may have stopped at the safety check, and then no bind command is sent.
    if ((proto_state & PROTO_STATE_READY) && module_matches()) module_cmd(PROTOCMD_BIND);
}

void PROTOCOL_SetBindState(u32 msec) {
    if (msec == 0) {
        state_clear(PROTO_STATE_BINDING);
        return;
    }
    // The deadline is stored before the bit is set, so PROTOCOL_Binding cannot pair a new binding
    // with an old time.
    bind_time = msec == BIND_FOREVER ? BIND_FOREVER : CLOCK_getms() + msec;
    state_set(PROTO_STATE_BINDING);
    PROTOCOL_SticksMoved(1);
}

u32 PROTOCOL_Binding(void) {
    if (!(proto_state & PROTO_STATE_BINDING)) return 0;
    if (bind_time == BIND_FOREVER) return BIND_FOREVER;
    // The signed difference survives a wrap of the millisecond counter: a deadline of 5 at time
    // 0xFFFFFFF0 leaves 21. Past the deadline the result is 1, since only PROTOCOL_SetBindState(0)
    // ends binding.
    const s32 left = static_cast<s32>(bind_time - CLOCK_getms());
    return left > 0 ? static_cast<u32>(left) : 1;
}

u8 PROTOCOL_WaitingForSafe(void) {
    return (proto_state & (PROTO_STATE_LOADED | PROTO_STATE_READY)) == PROTO_STATE_LOADED ? 1 : 0;
}

u64 PROTOCOL_CheckSafe(void) {
    u64 mask = 0;
    for (int i = 0; i < NUM_SOURCES; ++i) {
        if (Model.safety[i] == SAFE_NONE) continue;
        if (unsafe(Model.safety[i], safety_value(i) / 100)) mask |= u64{1} << i;
    }
    return mask;
}

void PROTOCOL_CheckDialogs(void) {
    if (proto_state & PROTO_STATE_MODULE_DIALOG) {
        if (PAGE_DialogVisible()) return;
        // Must be cleared first, or the unforced PROTOCOL_Init would return at once.
        state_clear(PROTO_STATE_MODULE_DIALOG);
        PROTOCOL_Init(0);
    } else if (PROTOCOL_WaitingForSafe()) {
        PAGE_ShowSafetyDialog();
    } else if (PROTOCOL_Binding()) {
        PAGE_ShowBindingDialog((proto_state & PROTO_STATE_BIND_DIALOG) ? 1 : 0);
        state_set(PROTO_STATE_BIND_DIALOG);
    } else if (proto_state & PROTO_STATE_BIND_DIALOG) {
        PAGE_CloseBindingDialog();
        MUSIC_Play(MUSIC_DONE_BINDING);
        state_clear(PROTO_STATE_BIND_DIALOG);
    }
}

void PROTOCOL_InitModules(void) {
    static const char* missing[MAX_MODULES];
    for (const char*& name : missing) name = nullptr;
    PROTOCOL_SetSwitch(TX_MODULE_LAST);
    // The probe overwrites Model.protocol with each candidate, so it is saved here and put back
    // before PROTOCOL_Init needs it.
    const u8 protocol = Model.protocol;
    bool error = false;
    for (int m = CYRF6936; m <= NRF24L01; ++m) {
        if (!Transmitter.module_enable[m].port || !radio_missing(m)) continue;
        missing[m] = MODULE_NAME[m];
        error = true;
        // With FORCE_MODULES a module that failed the probe stays enabled, though it is still
        // listed as missing.
        if (!(Transmitter.extra_hardware & FORCE_MODULES)) Transmitter.module_enable[m].port = 0;
    }
    Model.protocol = protocol;
    if (Transmitter.module_enable[MULTIMOD].port && !PROTOCOL_SetSwitch(TX_MODULE_LAST)) {
        missing[MULTIMOD] = MODULE_NAME[MULTIMOD];
    } else if (!error) {
        PROTOCOL_Init(0);
        return;
    }
    state_set(PROTO_STATE_MODULE_DIALOG);
    PAGE_ShowModuleDialog(missing);
}

int PROTOCOL_SticksMoved(int init) {
    const s32 ele = stick(INP_ELEVATOR);
    const s32 ail = stick(INP_AILERON);
    if (init) {
        ele_start = ele;
        ail_start = ail;
        return 0;
    }
    // Movement on both axes is added: 2000 and 1500 make 3500 and count as moved, while a sum of
    // exactly 3000 does not.
    const s32 moved = (ele > ele_start ? ele - ele_start : ele_start - ele) +
                      (ail > ail_start ? ail - ail_start : ail_start - ail);
    return moved > static_cast<s32>(STICK_MOVEMENT) ? 1 : 0;
}
