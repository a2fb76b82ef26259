// The module loader and every question forwarded to the loaded module.
#include <string.h>

#include "cm3/cortex.h"
#include "misc/printf.h"
#include "pages/text/pages.h"
#include "protocol/protocol.h"
#include "target/drivers/filesystems/file.h"
#include "target/tx/tazu/common/spi_proto.h"
#include "telemetry.h"

namespace {
constexpr int kNameChars = 8;
constexpr u32 kDefaultMaxId = 999999;
constexpr int kMaxChannels = 16;

// The first word of the load area: the image's signature until the check,
// then the identifier of the protocol it holds, 0 when none.
volatile u32& loaded_protocol(void) { return *reinterpret_cast<volatile u32*>(static_cast<uintptr_t>(MODULE_AREA)); }
u8* load_area(void) { return reinterpret_cast<u8*>(static_cast<uintptr_t>(MODULE_AREA)); }

u32 address_word(const u8* symbol) { return static_cast<u32>(reinterpret_cast<uintptr_t>(symbol)); }

uintptr_t forward(ProtoCmds cmd, uintptr_t fallback) { return module_matches() ? module_cmd(cmd) : fallback; }

// `format` names the check; expected value first, the image's second.
void show_mismatch(const char* format, u32 expected, u32 found) {
    tfp_sprintf(tempstring, format, expected, found);
    PAGE_ShowWarning(nullptr, tempstring);
}

// Reads the image into the load area; false when the file is missing.
bool read_image(const char* path, int no_dlg, u32* length) {
    static FATFS proto_fs;
    memset(&proto_fs, 0, sizeof proto_fs);
    tazu_finit(&proto_fs, "protocol");
    tazu_FILE* fh = tazu_fopen2(&proto_fs, path, "r");
    if (!fh) {
        if (!no_dlg) {
            tfp_sprintf(tempstring, "Misisng protocol:\n%s", path);
            PAGE_ShowWarning(nullptr, tempstring);
        }
        return false;
    }
    tazu_setbuf(fh, nullptr);
    tazu_fread(load_area(), 1, MODULE_FILE_MAX, fh);
    const s32 pos = tazu_ftell(fh);
    *length = pos > 0 ? static_cast<u32>(pos) : 0;
    tazu_fclose(fh);
    return true;
}

// The signature ties the image to the firmware's flash layout; the tag in its
// last word ties it to the RAM layout, which the signature does not see. A
// file cut short fails the second check, and its warning says which it was.
bool image_fits_this_build(u32 length, int no_dlg) {
    const u32 signature = address_word(_data_loadaddr);
    if (loaded_protocol() != signature) {
        if (!no_dlg) show_mismatch("Protocol Mismatch:\n%08x\n%08x", signature, loaded_protocol());
        return false;
    }
    const u32 tag = address_word(_ebss);
    u32 found = 0;
    if (length >= 2 * sizeof(u32)) memcpy(&found, load_area() + length - sizeof(u32), sizeof found);
    if (found != tag) {
        if (!no_dlg) show_mismatch("Protocol Mismatch:\nRAM layout\n%08x\n%08x", tag, found);
        return false;
    }
    return true;
}

void adopt_image(void) {
    loaded_protocol() = Model.protocol;
    PROTOCOL_SetSwitch(PROTOCOL_GetRadio(Model.protocol));
    if (PROTOCOL_GetTelemetryState() != PROTO_TELEM_UNSUPPORTED) {
        memset(&Telemetry, 0, sizeof Telemetry);
        TELEMETRY_SetType(PROTOCOL_GetTelemetryType());
    }
    CurrentProtocolChannelMap = PROTOCOL_GetChannelMap();
}
}  // namespace

bool module_matches(void) { return Model.protocol != PROTOCOL_NONE && loaded_protocol() == Model.protocol; }

uintptr_t module_cmd(ProtoCmds cmd) {
    auto* entry = reinterpret_cast<ModuleEntry*>(cm_code_address(MODULE_AREA + MODULE_ENTRY_OFFSET));
    return entry(cmd);
}

void PROTOCOL_Load(int no_dlg) {
    // "None" has no image. Loading it (start-up does) also forgets an image
    // that RAM kept over a reset, which this firmware never checked.
    if (Model.protocol == PROTOCOL_NONE || !PROTOCOL_HasModule(Model.protocol)) {
        loaded_protocol() = 0;
        CurrentProtocolChannelMap = nullptr;
        return;
    }
    // The image in RAM is reused, but the module probe has pointed the switch
    // away from its radio since it was loaded.
    if (loaded_protocol() == Model.protocol) {
        PROTOCOL_SetSwitch(PROTOCOL_GetRadio(Model.protocol));
        return;
    }
    // The previous protocol's stick order stays only with its image.
    CurrentProtocolChannelMap = nullptr;
    if (Model.protocol >= PROTOCOL_COUNT) {
        loaded_protocol() = 0;
        return;
    }
    char path[sizeof "protocol/" + kNameChars + sizeof ".mod"];
    tfp_snprintf(path, sizeof path, "protocol/%s", PROTOCOL_GetName(Model.protocol));
    path[sizeof "protocol/" - 1 + kNameChars] = '\0';
    memcpy(path + strlen(path), ".mod", sizeof ".mod");
    u32 length = 0;
    if (!read_image(path, no_dlg, &length)) return;
    if (!image_fits_this_build(length, no_dlg)) {
        loaded_protocol() = 0;
        return;
    }
    adopt_image();
}


u8 PROTOCOL_AutoBindEnabled(void) { return static_cast<u8>(forward(PROTOCMD_CHECK_AUTOBIND, 1)); }

int PROTOCOL_NumChannels(void) {
    const uintptr_t n = forward(PROTOCMD_NUMCHAN, kMaxChannels);
    return n > kMaxChannels ? kMaxChannels : static_cast<int>(n);
}

int PROTOCOL_DefaultNumChannels(void) {
    const uintptr_t n = forward(PROTOCMD_DEFAULT_NUMCHAN, kMaxChannels);
    return n > kMaxChannels ? kMaxChannels : static_cast<int>(n);
}

u32 PROTOCOL_CurrentID(void) { return static_cast<u32>(forward(PROTOCMD_CURRENT_ID, 0)); }
void PROTOCOL_ChangedID(void) { forward(PROTOCMD_CHANGED_ID, 0); }

u32 PROTOCOL_MaximumID(void) {
    const u32 id = static_cast<u32>(forward(PROTOCMD_MAX_ID, 0));
    return id ? id : kDefaultMaxId;
}

const char** PROTOCOL_GetOptions(void) { return reinterpret_cast<const char**>(forward(PROTOCMD_GETOPTIONS, 0)); }
void PROTOCOL_SetOptions(void) { forward(PROTOCMD_SETOPTIONS, 0); }
int PROTOCOL_OptionsPage(void) { return static_cast<int>(forward(PROTOCMD_OPTIONSPAGE, 0)); }

const u8* PROTOCOL_GetChannelMap(void) {
    if (!module_matches()) return nullptr;
    switch (module_cmd(PROTOCMD_CHANNELMAP)) {
    case 0: return AETRG0;
    case 2: return EATRG0;
    case 3: return TAERG0;
    default: return nullptr;
    }
}

int PROTOCOL_GetTelemetryState(void) {
    return static_cast<int>(forward(PROTOCMD_TELEMETRYSTATE, PROTO_TELEM_UNSUPPORTED));
}
int PROTOCOL_GetTelemetryType(void) { return static_cast<int>(forward(PROTOCMD_TELEMETRYTYPE, TELEM_TAZU)); }
void PROTOCOL_ResetTelemetry(void) { forward(PROTOCMD_TELEMETRYRESET, 0); }

int PROTOCOL_RangeTest(int on) {
    return static_cast<int>(forward(on ? PROTOCMD_RANGETESTON : PROTOCMD_RANGETESTOFF, 0));
}
