// Nordic NRF24L01 driver on the radio bus (SPI2, the NRF24L01 slot's chip
// select; the chip-enable line through the module switch). Carried by the
// images that drive an NRF24L01.
#pragma once
#include "common.h"
#include "protocol/spi/txrx.h"

enum {
    NRF24L01_00_CONFIG = 0x00, NRF24L01_01_EN_AA = 0x01, NRF24L01_02_EN_RXADDR = 0x02, NRF24L01_03_SETUP_AW = 0x03,
    NRF24L01_04_SETUP_RETR = 0x04, NRF24L01_05_RF_CH = 0x05, NRF24L01_06_RF_SETUP = 0x06, NRF24L01_07_STATUS = 0x07,
    NRF24L01_08_OBSERVE_TX = 0x08, NRF24L01_0A_RX_ADDR_P0 = 0x0A, NRF24L01_10_TX_ADDR = 0x10,
    NRF24L01_11_RX_PW_P0 = 0x11, NRF24L01_17_FIFO_STATUS = 0x17, NRF24L01_1C_DYNPD = 0x1C,
    NRF24L01_1D_FEATURE = 0x1D,
};
enum {
    NRF24L01_60_R_RX_PL_WID = 0x60, NRF24L01_61_RX_PAYLOAD = 0x61, NRF24L01_A0_TX_PAYLOAD = 0xA0,
    NRF24L01_E1_FLUSH_TX = 0xE1, NRF24L01_E2_FLUSH_RX = 0xE2, NRF24L01_FF_NOP = 0xFF,
};
// STATUS bits.
enum { NRF24L01_RX_DR = 0x40, NRF24L01_TX_DS = 0x20, NRF24L01_MAX_RT = 0x10 };
// The highest RF_PWR level (0 dBm).
constexpr u8 NRF24L01_MAX_POWER = 3;
enum { XN297_UNSCRAMBLED = 0, XN297_SCRAMBLED = 1 };

extern "C" {
void NRF24L01_Initialize(void);
u8 NRF24L01_WriteReg(u8 reg, u8 data);
u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8* data, u8 length);
u8 NRF24L01_WritePayload(u8* data, u8 length);
u8 NRF24L01_ReadReg(u8 reg);
u8 NRF24L01_ReadPayload(u8* data, u8 length);
u8 NRF24L01_FlushTx(void);
u8 NRF24L01_FlushRx(void);
u8 NRF24L01_SetPower(u8 power);
void NRF24L01_SetTxRxMode(enum TXRX_State mode);
int NRF24L01_Reset(void);
}
