// Pin names in the hardware configuration: a GPIO port and pin, a switch
// output line, or none.
#include "cm3/gpio.h"
#include "config/ini.h"
#include "config/tx.h"
#include "target/tx/tazu/common/spi_proto.h"

int MCU_SetPin(mcu_pin* port, const char* name) {
    port->port = 0;
    port->pin = 0;
    const char c = static_cast<char>(name[0] | 0x20);
    if (c >= 'a' && c <= 'g') {
        // Digits only: a sign, a space or a number past 15 names no pin.
        const char* p = name + 1;
        while (*p >= '0' && *p <= '9') ++p;
        if (p == name + 1 || *p) return 0;
        const s64 n = ini_atoi(name + 1);
        if (n > 15) return 0;
        // The GPIO ports lie 0x400 apart.
        port->port = GPIOA + 0x400u * static_cast<u32>(c - 'a');
        port->pin = static_cast<u16>(1u << n);
        return 1;
    }
    if (c == 's') {
        port->port = 0xFFFFFFFF;
        port->pin = static_cast<u16>(ini_hex(name + 1));
        return 1;
    }
    return ini_eq(name, "none");
}
