// The CC2500 driver against the chip model: bytes on the wire, the chip's
// registers and state afterwards, and what reaches the air.
#include "protocol/spi/cc2500.h"

#include "radio/radio_fixture.h"

namespace {

using qvtest::RadioBus;
using State = sim::Cc2500::State;

// Runs the driver against the chip model on the board. Tests compare the bytes on the bus, the
// model's registers and state, the packets on air and the warnings the model raises.
class Cc2500Driver : public RadioBus {
  protected:
    sim::Cc2500& chip() { return board().cc2500; }
};

// The first byte is the register address plus 0x80 for a read and 0x40 for a burst: reading 0x0A
// sends 0x8A and a burst read of 0x04 sends 0xC4. Status registers need both bits, so 0x3B becomes
// 0xFB. A send flushes the FIFO (0x3B), fills it by burst (0x7F) and starts transmission (0x35).
TEST_F(Cc2500Driver, EachAccessSendsItsBytes) {
    const u8 data[3] = {1, 2, 3};
    u8 back[2];
    const qvtest::BusRow rows[] = {
        {"write", [] { CC2500_WriteReg(CC2500_0A_CHANNR, 0x21); }, {0x0A, 0x21}},
        {"read", [] { CC2500_ReadReg(CC2500_0A_CHANNR); }, {0x8A, 0x00}},
        {"strobe", [] { CC2500_Strobe(CC2500_SIDLE); }, {0x36}},
        {"burst write", [&] { CC2500_WriteRegisterMulti(CC2500_04_SYNC1, data, 2); }, {0x44, 1, 2}},
        {"burst read", [&] { CC2500_ReadRegisterMulti(CC2500_04_SYNC1, back, 2); }, {0xC4, 0, 0}},
        {"read status", [] { CC2500_ReadReg(CC2500_3B_RXBYTES); }, {0xFB, 0x00}},
        {"send", [&] { CC2500_WriteData(const_cast<u8*>(data), 3); }, {0x3B, 0x7F, 1, 2, 3, 0x35}},
        {"power", [] { CC2500_SetPower(TXPOWER_10mW); }, {0x3E, 0x97}},
    };
    for (const qvtest::BusRow& r : rows) {
        SCOPED_TRACE(r.name);
        // The bus record is emptied for each row, so only that row's call is compared.
        bus.clear();
        r.call();
        EXPECT_EQ(bus, r.bytes);
    }
}

TEST_F(Cc2500Driver, ResetFindsAFittedChipAndNotAnAbsentOne) {
    // Moves a register off its reset value, so that finding 0xC4 afterwards proves the chip really
    // was reset.
    CC2500_WriteReg(CC2500_0E_FREQ1, 0x93);
    EXPECT_EQ(CC2500_Reset(), 1);
    EXPECT_EQ(chip().reg(CC2500_0E_FREQ1), 0xC4);
    EXPECT_EQ(chip().reg(CC2500_02_IOCFG0), 0x2F) << "antenna switch off";
    // A slot whose select reaches no chip: the bus floats high.
    Transmitter.module_enable[CC2500] = {GPIOC, GPIO13};
    SPI_ProtoInit();
    EXPECT_EQ(CC2500_Reset(), 0);
}

TEST_F(Cc2500Driver, RegistersReadBackAndBurstsIncrement) {
    const u8 sync[2] = {0xBA, 0xDC};
    CC2500_WriteRegisterMulti(CC2500_04_SYNC1, sync, 2);
    EXPECT_EQ(chip().reg(CC2500_04_SYNC1), 0xBA);
    // Only the first address was sent; the chip moved on to 0x05 for the second byte by itself.
    EXPECT_EQ(chip().reg(CC2500_05_SYNC0), 0xDC);
    u8 back[2] = {};
    CC2500_ReadRegisterMulti(CC2500_04_SYNC1, back, 2);
    EXPECT_EQ(back[0], 0xBA);
    EXPECT_EQ(back[1], 0xDC);
    EXPECT_EQ(CC2500_ReadReg(CC2500_30_PARTNUM), 0x80);
    EXPECT_EQ(CC2500_ReadReg(CC2500_31_VERSION), 0x03);
}

TEST_F(Cc2500Driver, EveryPowerLevelWritesItsTableValue) {
    // Indexed by power level. The last three levels share 0xFF.
    const u8 expected[10] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF, 0xFF, 0xFF};
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE(p);
        CC2500_SetPower(p);
        EXPECT_EQ(chip().patable(0), expected[p]);
    }
}

// 0x2F holds an output pin low, and the invert bit 0x40 makes it 0x6F, which holds it high. Wiring
// option 1 swaps the two pins for transmit and receive, and off keeps both low in either wiring.
TEST_F(Cc2500Driver, AntennaModesFollowTheWiringOption) {
    struct Row {
        u8 config;
        TXRX_State mode;
        u8 iocfg2, iocfg0;
    } rows[] = {
        {0, TX_EN, 0x2F, 0x6F}, {0, RX_EN, 0x6F, 0x2F}, {0, TXRX_OFF, 0x2F, 0x2F},
        {1, TX_EN, 0x6F, 0x2F}, {1, RX_EN, 0x2F, 0x6F}, {1, TXRX_OFF, 0x2F, 0x2F},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "config " << int(r.config) << " mode " << r.mode);
        Transmitter.module_config[CC2500] = r.config;
        CC2500_SetTxRxMode(r.mode);
        EXPECT_EQ(chip().reg(CC2500_00_IOCFG2), r.iocfg2);
        EXPECT_EQ(chip().reg(CC2500_02_IOCFG0), r.iocfg0);
    }
}

// A minimal packet set-up: variable length with CRC, calibrated on channel 5.
void set_up_packets() {
    // The reset clears what an earlier test row left and also turns the antenna switch off, which
    // is why transmit mode is set again at the end.
    CC2500_Reset();
    CC2500_WriteReg(CC2500_08_PKTCTRL0, 0x05);
    CC2500_WriteReg(CC2500_06_PKTLEN, 0x0B);
    CC2500_WriteReg(CC2500_0A_CHANNR, 5);
    CC2500_Strobe(CC2500_SCAL);
    // Gives the calibration time to finish before the chip is asked to send.
    _usleep(900);
    CC2500_SetTxRxMode(TX_EN);
}

TEST_F(Cc2500Driver, SentPacketGoesOnAirAfterSettlingAndTheChipReturnsToIdle) {
    set_up_packets();
    // In variable-length mode the first byte counts those after it: 3, then three data bytes, so
    // four are written.
    u8 packet[4] = {3, 0xAA, 0xBB, 0xCC};
    const sim::Time sent = now();
    CC2500_WriteData(packet, 4);
    // No simulated time is run between the send and this check, so the chip is caught settling
    // before anything is on air.
    EXPECT_EQ(chip().state(), State::Settling);
    run_for(sim::ms(2));
    ASSERT_EQ(air.size(), 1u);
    EXPECT_EQ(air[0].bytes, (std::vector<uint8_t>{3, 0xAA, 0xBB, 0xCC}));
    EXPECT_TRUE(air[0].crc);
    EXPECT_EQ(air[0].channel, 5);
    EXPECT_GE(air[0].start - sent, sim::Cc2500::kSettle);
    EXPECT_EQ(chip().state(), State::Idle);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Each row makes one mistake in an otherwise correct set-up and names the warning the chip model
// must raise for it.
TEST_F(Cc2500Driver, FirmwareMistakesAreWarnings) {
    struct Row {
        const char* name;
        std::function<void()> mistake;
        const char* warning;
    } rows[] = {
        {"hop without calibration", [] {
             // The set-up calibrated channel 5, so going to 9 without a new SCAL strobe is the
             // mistake.
             CC2500_WriteReg(CC2500_0A_CHANNR, 9);
             u8 p[2] = {1, 0};
             CC2500_WriteData(p, 2);
         }, "CC2500 transmits on channel 9 uncalibrated for it"},
        {"antenna switch left on receive", [] {
             CC2500_SetTxRxMode(RX_EN);
             u8 p[2] = {1, 0};
             CC2500_WriteData(p, 2);
         }, "CC2500 transmits with the antenna switch not set for transmit (PA off, LNA on)"},
        {"calibration while receiving", [] {
             CC2500_Strobe(CC2500_SRX);
             // Lets the chip leave idle and reach receive; without the wait the next strobe might
             // not meet it there.
             _usleep(200);
             CC2500_Strobe(CC2500_SCAL);
         }, "CC2500 SCAL outside IDLE"},
        {"send while receiving", [] {
             CC2500_Strobe(CC2500_SRX);
             _usleep(200);
             u8 p[2] = {1, 0};
             CC2500_WriteData(p, 2);
         }, "CC2500 SFTX outside IDLE"},
        {"empty FIFO", [] { CC2500_Strobe(CC2500_STX); }, "CC2500 TX FIFO underflow: 0 of 1 bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts each row from a fresh set-up, so one mistake can't spill over into the next.
        set_up_packets();
        // Whatever the set-up itself raised is dropped, so that the first warning belongs to the
        // mistake.
        warnings.clear();
        r.mistake();
        run_for(sim::ms(2));
        ASSERT_FALSE(warnings.empty());
        // Only the first warning is compared, as one mistake may lead to others.
        EXPECT_EQ(warnings.front(), r.warning);
    }
}

}  // namespace
