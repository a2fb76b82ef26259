// The NRF24L01 driver against the chip model: bytes on the wire, registers
// and FIFOs afterwards, and Enhanced ShockBurst on the air.
#include "protocol/spi/nrf24l01.h"

#include <functional>

#include "radio/radio_fixture.h"

namespace {

// Runs single driver calls against the simulated chip and compares the bytes sent while its select
// line is low, the registers and FIFO left behind, the packets on the air and the warnings raised.
// Set-up gives the chip its pin, attaches the listeners and then initialises the driver, so a test
// starts from an initialised chip. The pin listener opens and closes a window, and the SPI2
// observer stores the bytes that fall inside it. chip_bytes() empties that store, makes one call
// and returns a copy.
class Nrf24l01Driver : public qvtest::RadioBus {
  protected:
    void SetUp() override {
        RadioBus::SetUp();
        // RadioBus::SetUp zeroed the module pins and wired just the CC2500, so this pin has to be
        // set before SPI_ProtoInit runs again.
        Transmitter.module_enable[NRF24L01] = {GPIOA, GPIO13};
        SPI_ProtoInit();
        board().nrf24l01.on_warning([this](const std::string& w) { warnings.push_back(w); });
        // The bytes of the chip's own chip-select cycles, without the switch
        // traffic of the enable line.
        mcu().gpio[0].listen([this](int pin, bool level) {
            // The select line is active low, so a low level opens the capture window.
            if (pin == 13) selected_ = !level;
        });
        mcu().spi2.observe([this](uint16_t mosi, uint16_t) {
            if (selected_) chip_bus_.push_back(static_cast<uint8_t>(mosi));
        });
        NRF24L01_Initialize();
    }
    sim::Nrf24l01& chip() { return board().nrf24l01; }
    std::vector<uint8_t> chip_bytes(const std::function<void()>& call) {
        chip_bus_.clear();
        call();
        return chip_bus_;
    }

  private:
    bool selected_ = false;
    std::vector<uint8_t> chip_bus_;
};

TEST_F(Nrf24l01Driver, EachCommandSendsItsBytes) {
    u8 data[3] = {1, 2, 3};
    u8 back[2];
    // A register write is 0x20 plus the register number, so RF_CH (5) gives 0x25; a read sends the
    // bare number, then 0xFF for each byte clocked in. Power level 2 gives 0x09 | 2 << 1 = 0x0D.
    // Transmit mode clears the interrupt flags with 0x70 before it writes CONFIG.
    const qvtest::BusRow rows[] = {
        {"write", [] { NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x23); }, {0x25, 0x23}},
        {"write multi", [&] { NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, data, 3); }, {0x30, 1, 2, 3}},
        {"payload", [&] { NRF24L01_WritePayload(data, 2); }, {0xA0, 1, 2}},
        {"read", [] { NRF24L01_ReadReg(NRF24L01_05_RF_CH); }, {0x05, 0xFF}},
        {"read payload", [&] { NRF24L01_ReadPayload(back, 2); }, {0x61, 0xFF, 0xFF}},
        {"flush", [] { NRF24L01_FlushTx(); NRF24L01_FlushRx(); }, {0xE1, 0xE2}},
        {"power", [] { NRF24L01_SetPower(2); }, {0x26, 0x0D}},
        {"off", [] { NRF24L01_SetTxRxMode(TXRX_OFF); }, {0x20, 0x08}},
        {"transmit", [] { NRF24L01_SetTxRxMode(TX_EN); }, {0x27, 0x70, 0x20, 0x0E}},
    };
    for (const qvtest::BusRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(chip_bytes(r.call), r.bytes);
    }
}

TEST_F(Nrf24l01Driver, ResetFindsAFittedChipAndNotAnAbsentOne) {
    EXPECT_EQ(NRF24L01_Reset(), 1);
    EXPECT_EQ(chip().reg(NRF24L01_00_CONFIG), 0x08);
    Transmitter.module_enable[NRF24L01] = {GPIOC, GPIO13};  // nothing there
    SPI_ProtoInit();
    EXPECT_EQ(NRF24L01_Reset(), 0);
}

TEST_F(Nrf24l01Driver, EveryPowerLevelSetsItsField) {
    for (int p = 0; p <= 9; ++p) {
        SCOPED_TRACE(p);
        NRF24L01_SetPower(static_cast<u8>(p));
        // Levels 1 to 3 appear unchanged in bits 1 and 2; 0 and 4 to 9 must leave that field at 0.
        EXPECT_EQ((chip().reg(NRF24L01_06_RF_SETUP) >> 1) & 3, p >= 1 && p <= 3 ? p : 0);
        EXPECT_EQ(chip().reg(NRF24L01_06_RF_SETUP) & 0x09, 0x09) << "2 Mbit/s and the LNA gain kept";
    }
}

TEST_F(Nrf24l01Driver, UnansweredPacketIsRetriedThenGivesUp) {
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x36);  // 1 ms apart, 6 retries
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    NRF24L01_SetTxRxMode(TX_EN);
    u8 payload[4] = {9, 8, 7, 6};
    NRF24L01_WritePayload(payload, 4);
    run_for(sim::ms(12));
    // One first transmission and six retries, since nothing acknowledges.
    ASSERT_EQ(air.size(), 7u);
    EXPECT_EQ(air[0].bytes, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(air[0].tuning.freq_hz, 2402000000ull) << "RF_CH 2 after reset";
    EXPECT_EQ(air[1].start - air[0].end, sim::us(1000));
    const u8 status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    // Masking both flags proves in one comparison that MAX_RT is set and TX_DS is clear.
    EXPECT_EQ(status & (NRF24L01_MAX_RT | NRF24L01_TX_DS), NRF24L01_MAX_RT);
    EXPECT_EQ(chip().tx_fifo(), 1u) << "the payload stays until flushed";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Nrf24l01Driver, MistakesAreWarnings) {
    NRF24L01_SetTxRxMode(TXRX_OFF);
    u8 p[2] = {1, 2};
    NRF24L01_WritePayload(p, 2);
    u8 back[2];
    NRF24L01_ReadPayload(back, 2);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "NRF24L01 payload written while powered down");
    EXPECT_EQ(warnings[1], "NRF24L01 R_RX_PAYLOAD with the RX FIFO empty");
}

}  // namespace
