// What a protocol module image and the firmware that loads it agree on. Both
// sides include this header; only fixed-width types cross the boundary, since
// the part's short enums and the host's int enums would otherwise disagree.
#pragma once
#include "common.h"

extern "C" {

// Module command codes, one byte.
enum ProtoCmds : u8 {
    PROTOCMD_INIT = 0,
    PROTOCMD_DEINIT = 1,
    PROTOCMD_BIND = 2,
    PROTOCMD_CHECK_AUTOBIND = 3,
    PROTOCMD_NUMCHAN = 4,
    PROTOCMD_DEFAULT_NUMCHAN = 5,
    PROTOCMD_CURRENT_ID = 6,
    PROTOCMD_GETOPTIONS = 7,
    PROTOCMD_SETOPTIONS = 8,
    PROTOCMD_TELEMETRYSTATE = 9,
    PROTOCMD_TELEMETRYTYPE = 10,
    PROTOCMD_TELEMETRYRESET = 11,
    PROTOCMD_RESET = 12,
    PROTOCMD_CHANNELMAP = 13,
    PROTOCMD_RANGETESTON = 14,
    PROTOCMD_RANGETESTOFF = 15,
    PROTOCMD_OPTIONSPAGE = 16,
    PROTOCMD_CHANGED_ID = 17,
    PROTOCMD_MAX_ID = 18,
};

enum : u8 { PROTO_TELEM_UNSUPPORTED = 0, PROTO_TELEM_OFF = 1, PROTO_TELEM_ON = 2 };

// The one entry of an image: a command in, a pointer-sized result out.
typedef uintptr_t ModuleEntry(enum ProtoCmds cmd);

// Images are linked to run here. The first word is the signature (then the
// loaded protocol's identifier), the entry follows at +4, and the last word
// of the file is the layout tag of the firmware build the image was linked
// against.
constexpr u32 MODULE_AREA = 0x20004000;
constexpr u32 MODULE_ENTRY_OFFSET = 4;
constexpr u32 MODULE_FILE_MAX = 4096;

// Firmware linker symbols the images are tied to: where the initialised data
// is stored in flash, and the end of the zero-initialised data in RAM.
extern const u8 _data_loadaddr[];
extern const u8 _ebss[];
}

// Marks a module's command entry; its linker script puts it at +4.
#define MODULE_ENTRY extern "C" __attribute__((section(".module_entry"), used))
