/*
 * Applies the settings of an INI file to Transmitter. hardware_ini_handler takes the keys that
 * stand before the first section header itself and passes those under "modules" to module_key.
 * There the start of the key chooses the setting and its tail the radio. Nothing is reset first,
 * so absent keys leave Transmitter unchanged.
 */
#include "config/hardware.h"

#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "target/drivers/input/addon_switch.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace {

constexpr char kHardwareIni[] = "hardware.ini";
// Index = Radio; the last slot has no name.
const char* const kModuleNames[] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};
constexpr int kModules = sizeof kModuleNames / sizeof kModuleNames[0];
constexpr int kModuleNameAt = 7;  // after a six-letter prefix and one separator

// Checks that seven characters exist before looking past them: "has_pa-A7105" leaves "A7105",
// index 1. A shorter key or an unknown radio gives -1.
int module_index(const char* key) {
    for (int i = 0; i < kModuleNameAt; ++i)
        if (!key[i]) return -1;
    for (int i = 0; i < kModules; ++i)
        if (ini_eq(key + kModuleNameAt, kModuleNames[i])) return i;
    return -1;
}

int module_key(const char* name, const char* value) {
    if (ini_eq(name, "force")) {
        if (ini_atoi(value)) Transmitter.extra_hardware |= EXTRA_HARDWARE_FORCE_MODULES;
        return 1;
    }
    const int idx = module_index(name);
    if (idx < 0) return 0;
    if (ini_prefix(name, "enable")) return MCU_SetPin(&Transmitter.module_enable[idx], value);
    if (ini_prefix(name, "has_pa")) {
        // One bit per radio, in table order: CC2500 has index 2 and so bit value 4.
        const u8 bit = static_cast<u8>(1u << idx);
        if (ini_atoi(value)) Transmitter.module_poweramp |= bit;
        else Transmitter.module_poweramp &= static_cast<u8>(~bit);
        return 1;
    }
    if (ini_prefix(name, "config")) {
        Transmitter.module_config[idx] = static_cast<u8>(ini_hex(value));
        return 1;
    }
    return 0;
}

int hardware_ini_handler(void*, const char* section, const char* name, const char* value) {
    if (!section[0]) {
        if (ini_eq(name, "extra-switches")) CHAN_SetSwitchCfg(value);
        else if (ini_eq(name, "txid")) Transmitter.txid = ini_hex(value);
        return 1;
    }
    if (ini_eq(section, "modules")) return module_key(name, value);
    return 0;
}

}  // namespace

// The result is dropped: a missing file simply means no handler calls.
void CONFIG_LoadHardware(void) { CONFIG_IniParse(kHardwareIni, hardware_ini_handler, nullptr); }
