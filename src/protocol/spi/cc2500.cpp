// TI CC2500 on the radio bus: one chip-select cycle per access.
#include "protocol/spi/cc2500.h"

#include "cm3/spi.h"
#include "config/model.h"
#include "config/tx.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/tx/tazu/common/spi_proto.h"

namespace {

// Flags added to the register address in the first byte of an access.
constexpr u8 kRead = 0x80, kBurst = 0x40;
constexpr u8 kPinLow = 0x2F, kPinHigh = 0x6F;  // GDO configurations: constant low, constant high

u8 xfer(u8 b) { return static_cast<u8>(spi_xfer(SPI2, b)); }

// PA table values by TxPower, 100 uW to 150 mW.
constexpr u8 kPower[TXPOWER_LAST] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};

}  // namespace

void CC2500_WriteReg(u8 address, u8 data) {
    PROTO_CS_LO(CC2500);
    xfer(address);
    xfer(data);
    PROTO_CS_HI(CC2500);
}

u8 CC2500_ReadReg(u8 address) {
    PROTO_CS_LO(CC2500);
    xfer(address | kRead);
    // The first transfer returns the chip's status byte; the register value arrives only while
    // this dummy byte is sent.
    const u8 v = xfer(0);
    PROTO_CS_HI(CC2500);
    return v;
}

void CC2500_Strobe(u8 state) {
    PROTO_CS_LO(CC2500);
    xfer(state);
    PROTO_CS_HI(CC2500);
}

void CC2500_WriteRegisterMulti(u8 address, const u8* data, u8 length) {
    PROTO_CS_LO(CC2500);
    xfer(address | kBurst);
    for (u8 i = 0; i < length; ++i) xfer(data[i]);
    PROTO_CS_HI(CC2500);
}

void CC2500_ReadRegisterMulti(u8 address, u8* data, u8 length) {
    PROTO_CS_LO(CC2500);
    xfer(address | kRead | kBurst);
    for (u8 i = 0; i < length; ++i) data[i] = xfer(0);
    PROTO_CS_HI(CC2500);
}

// Flush, fill, then transmit. The flush is only allowed in idle state, so callers strobe SIDLE
// beforehand.
void CC2500_WriteData(u8* dpbuffer, u8 len) {
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, dpbuffer, len);
    CC2500_Strobe(CC2500_STX);
}

// Both FIFOs share address 0x3F; the read bit selects the receive side.
void CC2500_ReadData(u8* dpbuffer, int len) { CC2500_ReadRegisterMulti(CC2500_3F_RXFIFO, dpbuffer, static_cast<u8>(len)); }

void CC2500_SetTxRxMode(enum TXRX_State mode) {
    // The antenna switch hangs on GDO0 and GDO2; some modules wire them the other way.
    const bool reversed = Transmitter.module_config[CC2500] == CC2500_REVERSE_GD02;
    const u8 pa = reversed ? CC2500_00_IOCFG2 : CC2500_02_IOCFG0;
    const u8 lna = reversed ? CC2500_02_IOCFG0 : CC2500_00_IOCFG2;
    // The side being turned off is written first, so the two switch lines are not both high during
    // a change.
    if (mode == TX_EN) {
        CC2500_WriteReg(lna, kPinLow);
        CC2500_WriteReg(pa, kPinHigh);
    } else if (mode == RX_EN) {
        CC2500_WriteReg(pa, kPinLow);
        CC2500_WriteReg(lna, kPinHigh);
    } else {
        CC2500_WriteReg(pa, kPinLow);
        CC2500_WriteReg(lna, kPinLow);
    }
}

void CC2500_SetPower(int power) {
    // An out-of-range power, negative ones included, becomes the highest setting, not the lowest.
    if (power < 0 || power >= TXPOWER_LAST) power = TXPOWER_LAST - 1;
    CC2500_WriteReg(CC2500_3E_PATABLE, kPower[power]);
}

// Returns 1 if the chip answers. FREQ1 holds 0xC4 after a reset, so the check works only before
// any set-up writes that register.
int CC2500_Reset(void) {
    CC2500_Strobe(CC2500_SRES);
    _usleep(1000);
    // The reset also restores the GDO pins' default functions, so the antenna switch has to be set
    // to off again.
    CC2500_SetTxRxMode(TXRX_OFF);
    return CC2500_ReadReg(CC2500_0E_FREQ1) == 0xC4;
}
