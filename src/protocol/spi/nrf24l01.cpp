// Nordic NRF24L01 on the radio bus: one chip-select cycle per command.
#include "protocol/spi/nrf24l01.h"

#include "cm3/spi.h"
#include "config/model.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace {

constexpr u8 kWrite = 0x20;
// Local copy of the RF_SETUP value, so a power change keeps the other bits without reading the
// chip. NRF24L01_Initialize sets it but sends nothing.
u8 rf_setup;
u8 xn297_scramble_enabled;

u8 xfer(u8 b) { return static_cast<u8>(spi_xfer(SPI2, b)); }

// The chip shifts out STATUS while the command byte goes in, so the reply to the first byte is the
// status.
u8 command(u8 cmd) {
    PROTO_CS_LO(NRF24L01);
    const u8 status = xfer(cmd);
    PROTO_CS_HI(NRF24L01);
    return status;
}

u8 write_multi(u8 cmd, const u8* data, u8 length) {
    PROTO_CS_LO(NRF24L01);
    const u8 status = xfer(cmd);
    for (u8 i = 0; i < length; ++i) xfer(data[i]);
    PROTO_CS_HI(NRF24L01);
    return status;
}

// The chip-enable line is a switch output; a module on processor pins gets
// the switch traffic with no output selected.
void ce_hi(void) {
    const unsigned ce = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, ENABLED_PIN)) & 0xFF;
    const unsigned csn = static_cast<unsigned>(SPI_ProtoGetPinConfig(NRF24L01, CSN_PIN));
    SPI_ConfigSwitch(ce | 0x0F, ((csn ^ 0x0F) | ce) & 0xFF);
}
void ce_lo(void) { PROTOCOL_SetSwitch(NRF24L01); }

}  // namespace

void NRF24L01_Initialize(void) {
    rf_setup = 0x0F;
    xn297_scramble_enabled = XN297_SCRAMBLED;
}

u8 NRF24L01_WriteReg(u8 reg, u8 data) { return write_multi(static_cast<u8>(kWrite | (reg & 0x1F)), &data, 1); }

u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8* data, u8 length) {
    return write_multi(static_cast<u8>(kWrite | (reg & 0x1F)), data, length);
}

u8 NRF24L01_WritePayload(u8* data, u8 length) { return write_multi(NRF24L01_A0_TX_PAYLOAD, data, length); }

u8 NRF24L01_ReadReg(u8 reg) {
    PROTO_CS_LO(NRF24L01);
    // The reply here is STATUS and is dropped; the 0xFF that follows only clocks the register's
    // value out.
    xfer(reg & 0x1F);
    const u8 v = xfer(0xFF);
    PROTO_CS_HI(NRF24L01);
    return v;
}

u8 NRF24L01_ReadPayload(u8* data, u8 length) {
    PROTO_CS_LO(NRF24L01);
    const u8 status = xfer(NRF24L01_61_RX_PAYLOAD);
    for (u8 i = 0; i < length; ++i) data[i] = xfer(0xFF);
    PROTO_CS_HI(NRF24L01);
    return status;
}

u8 NRF24L01_FlushTx(void) { return command(NRF24L01_E1_FLUSH_TX); }
u8 NRF24L01_FlushRx(void) { return command(NRF24L01_E2_FLUSH_RX); }

u8 NRF24L01_SetPower(u8 power) {
    const u8 field = power >= 1 && power <= NRF24L01_MAX_POWER ? power : 0;
    // The level sits in bits 1 and 2, and a power outside 1..3 becomes level 0. With rf_setup at
    // 0x0F, power 2 gives 0x09 | 0x04 = 0x0D.
    rf_setup = static_cast<u8>((rf_setup & ~0x06) | field << 1);
    return NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetTxRxMode(enum TXRX_State mode) {
    if (mode == TXRX_OFF) {
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x08);
        ce_lo();
        return;
    }
    PROTOCOL_SetSwitch(NRF24L01);
    // Writing ones to RX_DR, TX_DS and MAX_RT clears them, so old flags don't carry into the new
    // mode.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, mode == TX_EN ? 0x0E : 0x0F);
    _usleep(130);
    ce_hi();
}

int NRF24L01_Reset(void) {
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    const u8 by_command = command(NRF24L01_FF_NOP);
    const u8 by_register = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(TXRX_OFF);
    // After the flushes the low nibble of STATUS must be 0x0E: receive FIFO empty, transmit FIFO
    // not full. A bus that reads all zeros or all ones fails this, although both readings agree.
    return by_command == by_register && (by_command & 0x0F) == 0x0E;
}
