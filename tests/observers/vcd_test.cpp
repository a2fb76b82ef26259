// The VCD trace of an SPI bus: each frame's clock and data edges, written in
// time order with whatever the rest of the machine does while the frame is
// on the wire.
#include <cstdio>

#include "sim/observers/vcd.h"
#include "support/board.h"
#include "support/vcd_trace.h"

namespace {

using qvtest::VcdTrace;

class VcdSpi : public qvtest::PoweredBoard {
  protected:
    static constexpr uint32_t kMaster = 1u << 2, kEnable = 1u << 6, kDiv4 = 1u << 3;
    static constexpr int kFlashCs = 2, kDisplayCs = 0;
    enum : int { A = 0, B = 1 };
    void SetUp() override {
        PoweredBoard::SetUp();
        mcu().gpio[B].configure(3, 0, 1u << kFlashCs | 1u << kDisplayCs);  // push-pull outputs
        mcu().gpio[B].write_odr(1u << kFlashCs | 1u << kDisplayCs);
        mcu().spi1.set_cr1(kMaster | kEnable | kDiv4);
    }
    static void select(int pin, bool on) {
        const uint16_t odr = mcu().gpio[B].odr();
        mcu().gpio[B].write_odr(on ? odr & ~(1u << pin) : odr | 1u << pin);
    }
};

TEST_F(VcdSpi, AFrameIsDrawnEdgeByEdgeAroundAPinThatChangesMeanwhile) {
    std::FILE* out = std::tmpfile();
    sim::Vcd vcd(mcu(), out, {{A, 5}, {A, 6}, {A, 7}, {B, kFlashCs}, {B, kDisplayCs}});
    vcd.trace(mcu().spi1, {A, 5}, {A, 6}, {A, 7});
    select(kFlashCs, true);
    // An interrupt in the middle of the first byte drives another pin.
    const sim::Time start = now();
    mcu().sched.at(start + 100, [] { select(kDisplayCs, true); });
    uint8_t id[3];
    mcu().spi1.xfer(0x9f);
    for (uint8_t& b : id) b = static_cast<uint8_t>(mcu().spi1.xfer(0));
    select(kFlashCs, false);
    vcd.finish();
    const VcdTrace trace(qvtest::read_all(out));
    std::fclose(out);

    ASSERT_TRUE(trace.ok()) << "time never goes backwards";
    EXPECT_EQ(id[0], 0xef);
    const auto cycles = trace.spi("PA5", "PA7", "PA6", "PB2");
    ASSERT_EQ(cycles.size(), 1u);
    const VcdTrace::Transfer expected = {{0x9f, 0xff}, {0, id[0]}, {0, id[1]}, {0, id[2]}};
    EXPECT_EQ(cycles[0], expected);
    ASSERT_EQ(trace.changes("PB0").size(), 2u);
    EXPECT_EQ(trace.changes("PB0")[1].t, static_cast<long long>(start + 100));
    // 8 MHz / 4: a clock pulse every 500 ns, high for its second half.
    const auto& clk = trace.changes("PA5");
    ASSERT_GE(clk.size(), 3u);
    EXPECT_EQ(clk[1].t - static_cast<long long>(start), 250);
    EXPECT_EQ(clk[2].t - clk[1].t, 250);
}

}  // namespace
