// The simulator's hooks: every listener of an event is told, a chip select
// may be a line another model drives, and a test's fault sits between the
// bus and one device.
#include <stdexcept>
#include <vector>

#include "cm3/gpio.h"
#include "support/board.h"

namespace {

// A chip that records what it heard and answers with the byte's complement.
class Echo : public sim::SpiDevice {
  public:
    uint8_t exchange(uint8_t mosi) override {
        heard.push_back(mosi);
        return static_cast<uint8_t>(~mosi);
    }
    void selected(bool on) override { selects.push_back(on); }
    std::vector<uint8_t> heard;
    std::vector<bool> selects;
};

class Hooks : public qvtest::PoweredBoard {};

constexpr int kVecTim2 = 16 + 28;  // no handler of the firmware's own

TEST_F(Hooks, EveryListenerOfAnEventIsTold) {
    int usb_a = 0, usb_b = 0, returns_a = 0, returns_b = 0;
    board().on_usb_connect([&] { ++usb_a; });
    board().on_usb_connect([&] { ++usb_b; });
    mcu().nvic.on_return([&](int vec) { returns_a += vec == kVecTim2; });
    mcu().nvic.on_return([&](int vec) { returns_b += vec == kVecTim2; });

    gpio_set_mode(GPIOB, GPIO_MODE_OUTPUT_2_MHZ, GPIO_CNF_OUTPUT_PUSHPULL, GPIO10);
    gpio_clear(GPIOB, GPIO10);  // the USB connect line
    mcu().nvic.enable(kVecTim2);
    mcu().nvic.pend(kVecTim2);
    run_for(sim::us(1));

    EXPECT_EQ(usb_a, 1);
    EXPECT_EQ(usb_b, 1);
    EXPECT_EQ(returns_a, 1);
    EXPECT_EQ(returns_b, 1);
}

TEST_F(Hooks, ADrivenLineSelectsAChipAsAPinWould) {
    Echo chip;
    sim::DrivenLine cs;
    mcu().spi2.attach(chip, cs);

    EXPECT_EQ(mcu().spi2.xfer(0x12), 0xff) << "not selected: the bus floats high";
    cs.set(false);
    EXPECT_EQ(mcu().spi2.xfer(0x12), 0xed);
    cs.set(true);
    EXPECT_EQ(chip.heard, std::vector<uint8_t>({0x12}));
    EXPECT_EQ(chip.selects, std::vector<bool>({true, false}));
}

TEST_F(Hooks, AFaultSeesEachSelectCycleFromItsFirstByte) {
    Echo chip;
    sim::DrivenLine cs;
    mcu().spi2.attach(chip, cs);
    std::vector<int> indexes;
    mcu().spi2.fault(chip, [&](int index, uint8_t mosi, sim::SpiDevice& dev) -> uint8_t {
        indexes.push_back(index);
        if (index == 0) return 0xff;  // deaf to the first byte of a cycle
        return dev.exchange(mosi) ^ 0x01;  // every other reply corrupted
    });
    for (int cycle = 0; cycle < 2; ++cycle) {
        cs.set(false);
        EXPECT_EQ(mcu().spi2.xfer(0x30), 0xff);
        EXPECT_EQ(mcu().spi2.xfer(0x40), 0xbe);
        cs.set(true);
    }
    EXPECT_EQ(indexes, std::vector<int>({0, 1, 0, 1}));
    EXPECT_EQ(chip.heard, std::vector<uint8_t>({0x40, 0x40}));

    mcu().spi2.fault(chip, {});
    cs.set(false);
    EXPECT_EQ(mcu().spi2.xfer(0x40), 0xbf) << "the fault taken away";

    Echo elsewhere;
    EXPECT_THROW(mcu().spi2.fault(elsewhere, {}), std::invalid_argument) << "not on this bus";
}

}  // namespace
