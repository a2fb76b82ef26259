// The module switch on the radio bus: points it at one radio's lines.
#include "config/model.h"
#include "config/tx.h"
#include "target/tx/tazu/common/spi_proto.h"

int PROTOCOL_SetSwitch(int module) {
    const mcu_pin& sw = Transmitter.module_enable[MULTIMOD];
    if (!SPI_ProtoOnPin(sw)) return 0;
    const int csn = SPI_ProtoGetPinConfig(module, CSN_PIN);
    return SPI_ConfigSwitch(0x0F, (csn ^ 0x0F) & 0xFF);
}
