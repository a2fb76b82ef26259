// TI CC2500 driver on the radio bus (SPI2, the CC2500 slot's chip select):
// register, strobe and FIFO access, the antenna switch on the GDO pins and
// the power table. Carried by the images that drive a CC2500.
#pragma once
#include "common.h"
#include "protocol/spi/txrx.h"

enum {
    CC2500_00_IOCFG2 = 0x00, CC2500_01_IOCFG1 = 0x01, CC2500_02_IOCFG0 = 0x02, CC2500_03_FIFOTHR = 0x03,
    CC2500_04_SYNC1 = 0x04, CC2500_05_SYNC0 = 0x05, CC2500_06_PKTLEN = 0x06, CC2500_07_PKTCTRL1 = 0x07,
    CC2500_08_PKTCTRL0 = 0x08, CC2500_09_ADDR = 0x09, CC2500_0A_CHANNR = 0x0A, CC2500_0B_FSCTRL1 = 0x0B,
    CC2500_0C_FSCTRL0 = 0x0C, CC2500_0D_FREQ2 = 0x0D, CC2500_0E_FREQ1 = 0x0E, CC2500_0F_FREQ0 = 0x0F,
    CC2500_10_MDMCFG4 = 0x10, CC2500_11_MDMCFG3 = 0x11, CC2500_12_MDMCFG2 = 0x12, CC2500_13_MDMCFG1 = 0x13,
    CC2500_14_MDMCFG0 = 0x14, CC2500_15_DEVIATN = 0x15, CC2500_16_MCSM2 = 0x16, CC2500_17_MCSM1 = 0x17,
    CC2500_18_MCSM0 = 0x18, CC2500_19_FOCCFG = 0x19, CC2500_1A_BSCFG = 0x1A, CC2500_1B_AGCCTRL2 = 0x1B,
    CC2500_1C_AGCCTRL1 = 0x1C, CC2500_1D_AGCCTRL0 = 0x1D, CC2500_21_FREND1 = 0x21, CC2500_22_FREND0 = 0x22,
    CC2500_23_FSCAL3 = 0x23, CC2500_24_FSCAL2 = 0x24, CC2500_25_FSCAL1 = 0x25, CC2500_26_FSCAL0 = 0x26,
    CC2500_29_FSTEST = 0x29, CC2500_2C_TEST2 = 0x2C, CC2500_2D_TEST1 = 0x2D, CC2500_2E_TEST0 = 0x2E,
    // Status registers, read with the burst bit.
    CC2500_30_PARTNUM = 0x70, CC2500_31_VERSION = 0x71, CC2500_34_RSSI = 0x74, CC2500_35_MARCSTATE = 0x75,
    CC2500_3A_TXBYTES = 0x7A, CC2500_3B_RXBYTES = 0x7B,
    CC2500_3E_PATABLE = 0x3E, CC2500_3F_TXFIFO = 0x3F, CC2500_3F_RXFIFO = 0x3F,
};

enum {
    CC2500_SRES = 0x30, CC2500_SFSTXON = 0x31, CC2500_SXOFF = 0x32, CC2500_SCAL = 0x33, CC2500_SRX = 0x34,
    CC2500_STX = 0x35, CC2500_SIDLE = 0x36, CC2500_SWOR = 0x38, CC2500_SPWD = 0x39, CC2500_SFRX = 0x3A,
    CC2500_SFTX = 0x3B, CC2500_SNOP = 0x3D,
};

// module_config value: GDO0 and GDO2 swap roles.
constexpr u8 CC2500_REVERSE_GD02 = 1;

extern "C" {
void CC2500_WriteReg(u8 address, u8 data);
u8 CC2500_ReadReg(u8 address);
void CC2500_Strobe(u8 state);
void CC2500_WriteRegisterMulti(u8 address, const u8* data, u8 length);
void CC2500_ReadRegisterMulti(u8 address, u8* data, u8 length);
void CC2500_WriteData(u8* dpbuffer, u8 len);
void CC2500_ReadData(u8* dpbuffer, int len);
void CC2500_SetTxRxMode(enum TXRX_State mode);
void CC2500_SetPower(int power);
int CC2500_Reset(void);
}
