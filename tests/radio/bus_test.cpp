// The radio module bus: chip selects, the module switch and its command.
#include "radio/radio_fixture.h"

#include "cm3/spi.h"

namespace {

using qvtest::RadioBus;
// Stands in the port field of a slot that sits behind the module switch. The pin field then holds
// output numbers: in 0x0102 the low byte gives output 2 for the select and the high byte output 1
// for the enable.
constexpr u32 kSwitched = 0xFFFFFFFF;

TEST_F(RadioBus, PinConfigGivesSwitchMasksOnlyForSwitchedSlots) {
    struct Row {
        const char* name;
        int module;
        mcu_pin pin;
        int state;
        int expected;
    } rows[] = {
        {"cc2500 select on output 2", CC2500, {kSwitched, 0x0102}, CSN_PIN, 1 << 2},
        {"nrf24l01 enable on output 1", NRF24L01, {kSwitched, 0x0102}, ENABLED_PIN, 1 << 1},
        {"enable only for the nrf24l01", CC2500, {kSwitched, 0x0102}, ENABLED_PIN, 0},
        {"other states give nothing", NRF24L01, {kSwitched, 0x0102}, RESET_PIN, 0},
        {"processor pin", CC2500, {GPIOA, GPIO4}, CSN_PIN, 0},
        {"slot above 5", 6, {kSwitched, 0x0001}, CSN_PIN, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A module number beyond the array must not be written; the call below still gets it and
        // has to answer 0.
        if (r.module < MAX_MODULES) Transmitter.module_enable[r.module] = r.pin;
        EXPECT_EQ(SPI_ProtoGetPinConfig(r.module, r.state), r.expected);
    }
}

// Does no set-up of its own: it looks at the pins and the bus as the fixture's start leaves them.
TEST_F(RadioBus, StartDrivesEverySelectHighAndSetsUpTheBus) {
    EXPECT_TRUE(mcu().gpio[0].level(4));
    EXPECT_EQ(mcu().gpio[0].kind(4), sim::GpioPort::Kind::Output);
    EXPECT_TRUE(mcu().spi2.enabled());
    // Bits 3 to 5 of CR1 hold the clock divider.
    EXPECT_EQ(mcu().spi2.cr1() & (7u << 3), SPI_CR1_BAUDRATE_FPCLK_DIV_8);
    EXPECT_EQ(mcu().gpio[1].kind(13), sim::GpioPort::Kind::AltFn);
    EXPECT_FALSE(mcu().gpio[1].level(11)) << "PB11 pulsed and left low";
}

TEST_F(RadioBus, WithoutASwitchSetSwitchSendsNothing) {
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 0);
    EXPECT_TRUE(bus.empty());
}

TEST_F(RadioBus, SwitchIsAddressedByTheClockPulseAndSelectsOneOutput) {
    // Port A pin 8, the same pin that the MULTIMOD slot names in the next line.
    sim::ModuleSwitch& sw = board().fit_module_switch(0, 8);
    Transmitter.module_enable[MULTIMOD] = {GPIOA, GPIO8};
    Transmitter.module_enable[CC2500] = {kSwitched, 0x0002};
    // The slots have changed since the fixture's start, so the bus is set up again.
    SPI_ProtoInit();
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 1);
    // The second byte is the output pattern with the chosen line low: 0x0F without bit 2 is 0x0B,
    // which selects output 2.
    EXPECT_EQ(bus, (std::vector<uint8_t>{0x0F, 0x0B}));
    EXPECT_EQ(sw.commands(), 1u);
    EXPECT_EQ(mcu().spi2.cr1() & (7u << 3), SPI_CR1_BAUDRATE_FPCLK_DIV_8) << "the fast clock is back";
    // Choosing an output doesn't select the chip yet. The line follows PROTO_CS_LO and
    // PROTO_CS_HI, as the next steps show.
    EXPECT_TRUE(sw.output(2)) << "deselected while the switch's own select is high";
    PROTO_CS_LO(CC2500);
    EXPECT_FALSE(sw.output(2));
    EXPECT_TRUE(sw.output(1));
    PROTO_CS_HI(CC2500);
    EXPECT_TRUE(sw.output(2));
    // Passing TX_MODULE_LAST parks the switch: the four low bits stay high, so no chip is
    // selected.
    EXPECT_EQ(PROTOCOL_SetSwitch(TX_MODULE_LAST), 1);
    EXPECT_EQ(sw.low_levels(), 0x0F) << "no line selected";
}

TEST_F(RadioBus, ChipBehindTheSwitchAnswersOnlyWhileItsLineIsSelected) {
    sim::ModuleSwitch& sw = board().fit_module_switch(0, 8);
    sim::Cc2500 behind(mcu().sched);
    // The chip hangs on output 3, which is the CC2500 slot's number below. The CYRF6936 slot names
    // output 1, where nothing is attached.
    mcu().spi2.attach(behind, sw.line(3));
    Transmitter.module_enable[MULTIMOD] = {GPIOA, GPIO8};
    Transmitter.module_enable[CC2500] = {kSwitched, 0x0003};
    Transmitter.module_enable[CYRF6936] = {kSwitched, 0x0001};
    SPI_ProtoInit();
    const auto read_partnum = [](int module) {
        PROTO_CS_LO(module);
        // 0xF0 asks the CC2500 for its part number (register 0x30 with the read and burst bits).
        // The second transfer only clocks the answer out.
        spi_xfer(SPI2, 0xF0);
        const uint16_t v = spi_xfer(SPI2, 0);
        PROTO_CS_HI(module);
        return v;
    };
    ASSERT_EQ(PROTOCOL_SetSwitch(CC2500), 1);
    EXPECT_EQ(read_partnum(CC2500), 0x80);
    ASSERT_EQ(PROTOCOL_SetSwitch(CYRF6936), 1);
    EXPECT_EQ(read_partnum(CYRF6936), 0xFF) << "the switch selects another output";
}

TEST_F(RadioBus, ConfigSwitchNeedsA5First) {
    // Nothing on the bus answers: the bus floats high.
    Transmitter.module_enable[MULTIMOD] = {GPIOA, GPIO8};
    SPI_ProtoInit();
    // An idle bus reads 0xFF where the switch would answer 0xA5, so the command is reported as
    // failed.
    EXPECT_EQ(SPI_ConfigSwitch(0x0F, 0x0B), 0);
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 0);
}

TEST_F(RadioBus, SwitchLineNamedForTheSwitchSlotIsNoPortAddress) {
    // "enable-multimod=S1" would otherwise make 0xFFFFFFFF a GPIO port.
    Transmitter.module_enable[MULTIMOD] = {kSwitched, 0x0001};
    SPI_ProtoInit();
    PROTO_CS_LO(CC2500);
    EXPECT_FALSE(mcu().gpio[0].level(4)) << "the module's own pin still selects it";
    PROTO_CS_HI(CC2500);
    // With no usable pin for the switch itself, switching is refused and nothing goes out on the
    // bus.
    EXPECT_EQ(PROTOCOL_SetSwitch(CC2500), 0);
    EXPECT_TRUE(bus.empty());
}

}  // namespace
