// The CRSF, SBUS and SUMD module images loaded by the protocol manager from
// the volume, run from the module area, and seen on the simulated USART1.
#include <cstring>
#include <string>
#include <vector>

#include "config/model.h"
#include "protocol/protocol.h"
#include "sim/observers/wired_frames.h"
#include "support/board.h"
#include "support/mixer_lines.h"
#include "support/module_volume.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/mcu/stm32/power.h"
#include "target/drivers/serial/uart.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/tx/tazu/common/ppmin.h"

namespace {

// One burst seen on USART1. Tests subtract neighbouring start times to get the period, so the
// result doesn't depend on how long a frame takes to send.
struct Frame {
    sim::Time start;
    std::vector<uint8_t> bytes;
};

// One row per module image: where its file lies, the number that selects it, and what the line
// must look like once it runs.
struct Image {
    const char* name;
    const char* file;
    u8 protocol;
    u32 rate;
    char parity;
    const char* stop;
    bool half_duplex;
    sim::Time period;
    size_t frame_len;
    std::vector<int> first3;  // field values for -150 %, 0 and +150 %
};
// Frame lengths hold for 8 channels. CRSF and SBUS pack 16 fields of 11 bits into 22 bytes and add
// 4 and 3 bytes of framing, giving 26 and 25. SUMD sends 3 header bytes, 2 per channel and 2 of
// CRC: 3 + 16 + 2 = 21.
const Image kImages[] = {
    {"CRSF", "crsf.mod", PROTOCOL_CRSF, 400000, 'N', "1", true, sim::us(4000), 26, {0, 992, 2047}},
    {"SBUS", "sbus.mod", PROTOCOL_SBUS, 100000, 'E', "2", false, sim::us(14000), 25, {0, 992, 2047}},
    {"SUMD", "sumd.mod", PROTOCOL_SUMD, 115200, 'N', "1", false, sim::us(10000), 21, {7200, 12000, 16800}},
};

class WiredModules : public qvtest::PoweredBoard {
  protected:
    // The blank volume has to exist before the board powers up, and the flash driver has to run
    // before a test calls use(), which loads from that volume.
    void SetUp() override {
        QV_REQUIRE_TOOLS();
        ASSERT_TRUE(files.make_blank());
        PoweredBoard::SetUp();
        PWR_Init();
        CLOCK_Init();
        SPIFlash_Init();
        UART_Initialize();
        mcu().usart1.on_frame([this](sim::Time t, const std::vector<uint8_t>& b) { frames.push_back({t, b}); });
    }
    // A test may end with its last image still started, as the first test does, so the module is
    // stopped here.
    void TearDown() override { PROTOCOL_DeInit(); }
    // Puts the image where the loader looks for the protocol and loads it.
    void use(const Image& img) {
        // The previous image in a loop may still be running, and it must stop before the loader
        // replaces its code in the module area.
        PROTOCOL_DeInit();
        files.put(std::string("protocol/") + img.name + ".mod",
                  qvtest::read_bytes(std::string(QV_TEST_MODULES "/") + img.file));
        Model.protocol = img.protocol;
        // The row's frame_len counts on this: a SUMD frame grows by two bytes with each further
        // channel.
        Model.num_channels = 8;
        for (s16& o : Model.proto_opts) o = 0;  // as choosing a protocol leaves them
        PROTOCOL_Load(1);
        // Drops what the previous image sent, so that a test sees frames of this one only.
        frames.clear();
    }
    std::vector<Frame> frames;
    qvtest::ModuleVolume files;
};

// Output 1 gets no mixer line and stays at 0 %, which gives the middle value of first3. SUMD moves
// 32 counts per percent, so 150 % is 12000 + 4800 = 16800. The 11-bit fields move 8 per percent,
// and 992 + 1200 is limited to 2047.
TEST_F(WiredModules, EachImageSendsItsFramesFromTheMixer) {
    qvtest::open_limits();
    qvtest::fixed_output(0, -150);
    qvtest::fixed_output(2, 150);
    for (const Image& img : kImages) {
        SCOPED_TRACE(img.name);
        use(img);
        PROTOCOL_Init(1);
        // Covers four of the longest period, SBUS's 14 ms, so the three frames required below fit
        // for each image.
        run_for(sim::ms(60));
        const sim::Usart::Settings line = mcu().usart1.settings();
        EXPECT_EQ(line.rate, img.rate);
        EXPECT_EQ(line.parity, img.parity);
        EXPECT_STREQ(line.stop, img.stop);
        EXPECT_EQ(line.half_duplex, img.half_duplex);
        ASSERT_GE(frames.size(), 3u);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(frames[i].bytes.size(), img.frame_len);
            if (i) {
                EXPECT_EQ(frames[i].start - frames[i - 1].start, img.period);
            }
            const auto d = sim::decode_wired_frame(frames[i].bytes);
            ASSERT_TRUE(d);
            EXPECT_EQ(std::vector<int>(d->values.begin(), d->values.begin() + 3), img.first3);
        }
    }
}

TEST_F(WiredModules, CommandsThroughTheManager) {
    for (const Image& img : kImages) {
        SCOPED_TRACE(img.name);
        use(img);
        EXPECT_EQ(PROTOCOL_NumChannels(), 16);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 8);
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), img.protocol == PROTOCOL_CRSF ? 0 : 1);
        // The modules themselves answer 1 to this command, as CommandAnswers in the port tests
        // shows. Callers of the manager get a null pointer.
        EXPECT_EQ(PROTOCOL_GetChannelMap(), nullptr);
        const char** opts = PROTOCOL_GetOptions();
        ASSERT_NE(opts, nullptr);
        EXPECT_STREQ(opts[0], img.protocol == PROTOCOL_CRSF ? "Bit Rate" : "Period (ms)");
        // Must come after PROTOCOL_GetOptions(): asking for the options is what writes the default
        // period over the 0 left by use().
        EXPECT_EQ(Model.proto_opts[0], img.protocol == PROTOCOL_SBUS ? 14 : img.protocol == PROTOCOL_SUMD ? 10 : 0);
    }
}

TEST_F(WiredModules, StopGivesThePortBackAtItsDefaults) {
    for (const Image& img : kImages) {
        SCOPED_TRACE(img.name);
        use(img);
        PROTOCOL_Init(1);
        run_for(sim::ms(30));
        PROTOCOL_DeInit();
        run_for(sim::ms(5));  // a frame already on the wire ends
        frames.clear();
        // More than two SBUS periods, so a timer left running would show up as a frame.
        run_for(sim::ms(30));
        EXPECT_TRUE(frames.empty());
        const sim::Usart::Settings line = mcu().usart1.settings();
        EXPECT_EQ(line.rate, 115200u);
        EXPECT_EQ(line.parity, 'N');
        EXPECT_FALSE(line.half_duplex);
        EXPECT_EQ(UART_IsEnabled(), 1);
    }
}

// Loading a trainer model starts the PPM input before the protocol, and the
// protocol's start begins with a stop: neither may take PA9 from the trainer.
TEST_F(WiredModules, TrainerInputKeepsThePinWhileEveryImageStartsAndStops) {
    Model.ppmin_centerpw = 1500;
    // Pulses map to (width - 1500) / 400 of full scale 10000: 1900 us gives 10000 and 1100 us
    // gives -10000.
    Model.ppmin_deltapw = 400;
    board().trainer.set_channels({1900, 1100, 1500});
    for (const Image& img : kImages) {
        SCOPED_TRACE(img.name);
        use(img);
        Model.ppmin_mode = PPM_IN_TRAIN1;
        PPMin_Start();
        PROTOCOL_Init(1);
        run_for(sim::ms(100));
        PROTOCOL_DeInit();
        run_for(sim::ms(100));
        EXPECT_TRUE(frames.empty());
        EXPECT_EQ(UART_IsEnabled(), 0);
        // Port A pin 9 is the USART1 transmit pin. Floating means it is still an input, and the
        // decoded channels below show that pulses still arrive through it.
        EXPECT_EQ(mcu().gpio[0].kind(9), sim::GpioPort::Kind::Floating);
        EXPECT_EQ(ppmSync, 1);
        EXPECT_EQ(ppmChannels[0], 10000);
        EXPECT_EQ(ppmChannels[1], -10000);
        // The trainer is switched off again so that the next image is loaded without it.
        PPMin_Stop();
        Model.ppmin_mode = PPM_IN_OFF;
    }
}

}  // namespace
