// The frame builders of the wired protocols: channel scaling, the 11-bit
// field, the two CRCs and the frame layouts, from given channel values.
#include <gtest/gtest.h>

#include <vector>

#include "config/model.h"
#include "mixer.h"
#include "protocol/crsf_uart.h"
#include "protocol/sbus_uart.h"
#include "protocol/serial/channels11.h"
#include "protocol/sumd_uart.h"
#include "sim/observers/wired_frames.h"
#include "support/power_on.h"

namespace {

// Fixture for the builders that read the globals Channels and Model. The tests of plain functions,
// scaling and CRC, use TEST and need no reset.
class Frames : public ::testing::Test {
  protected:
    // Two tests below build a frame without setting a channel and expect pure centre values, so
    // they depend on this reset.
    void SetUp() override {
        qvtest::power_on();
        // Eight of the sixteen slots in an 11-bit frame are then in use, which lets the tests tell
        // live channels from padding.
        Model.num_channels = 8;
    }
    // Writes only as many channels as v holds; the rest keep what the reset left.
    static void set_channels(const std::vector<s32>& v) {
        for (size_t c = 0; c < v.size(); ++c) Channels[c] = v[c];
    }
};

// The scale is 992 + value * 8 / 100, held to 0..2047. For 13187 the product is 1054.96, cut to
// 1054, giving 2046; 13200 gives 1056 and so 2048, which is held at 2047. Without the limit, 15000
// would give 2192 and keep only its low 11 bits, 144.
TEST(Scale11, MapsTheTravelAndLimitsTheField) {
    struct Row {
        const char* name;
        s32 value;
        u16 expected;
    } rows[] = {
        {"-100 %", -10000, 192},
        {"centre", 0, 992},
        {"+100 %", 10000, 1792},
        {"+50 %", 5000, 1392},
        {"truncates toward zero", -1, 992},
        {"last value that fits", 13187, 2046},
        {"+131 % reaches the top", 13200, 2047},
        {"+150 % held at the top, not wrapped to 144", 15000, 2047},
        {"-124 % is 0", -12400, 0},
        {"-150 % held at 0, not wrapped to 1840", -15000, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SERIAL_Scale11(r.value), r.expected);
    }
}

// Ten values go in but the count passed is 8, so the 10000 in channels 9 and 10 must not appear.
// Channel 8 checks truncation: 7777 * 8 / 100 = 622.16, giving 992 + 622 = 1614.
TEST_F(Frames, Pack11PutsChannelOneInTheLowBitsAndCentresUnusedChannels) {
    set_channels({-10000, 10000, 0, 2500, -2500, 15000, -15000, 7777, 10000, 10000});
    u8 field[SERIAL_CHANNEL_BYTES + 1];
    field[SERIAL_CHANNEL_BYTES] = 0x5a;  // must stay untouched
    SERIAL_Pack11(field, Channels, 8);
    const u16 want[16] = {192, 1792, 992, 1192, 792, 2047, 0, 1614,
                          992, 992, 992, 992, 992, 992, 992, 992};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(sim::unpack11(field, c), want[c]) << "channel " << c + 1;
    EXPECT_EQ(field[SERIAL_CHANNEL_BYTES], 0x5a);
    // Channel 1 = 192 = 0b000'1100'0000: low byte first.
    EXPECT_EQ(field[0], 0xc0);
    // The mask keeps the top three bits of channel 1; the upper five bits of this byte already
    // belong to channel 2.
    EXPECT_EQ(field[1] & 0x07, 0x00);
}

// The array has no terminating zero, so sizeof gives exactly the nine digits the catalogue values
// are defined over.
TEST(Crc, CatalogueCheckValues) {
    const u8 digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crsf_crc8(digits, sizeof digits), 0xBC);     // CRC-8/DVB-S2
    EXPECT_EQ(sumd_crc16(digits, sizeof digits), 0x31C3);  // CRC-16/XMODEM
    EXPECT_EQ(crsf_crc8(digits, 0), 0);
}

// The length byte 0x18 is 24: one type byte, 22 channel bytes and the CRC. The CRC covers the 23
// bytes from the type on, leaving out the address and length. Channel 9 is set to 10000 but lies
// beyond the model's eight, so it must be sent as centre.
TEST_F(Frames, CrsfHeaderChannelsAndCrcFromTheTypeByteOn) {
    set_channels({-10000, 0, 10000, 0, 0, 0, 0, 0, 10000});
    u8 f[CRSF_FRAME_LEN];
    CRSF_BuildFrame(f);
    EXPECT_EQ(f[0], 0xEE);
    EXPECT_EQ(f[1], 0x18);
    EXPECT_EQ(f[2], 0x16);
    EXPECT_EQ(sim::unpack11(f + 3, 0), 192);
    EXPECT_EQ(sim::unpack11(f + 3, 1), 992);
    EXPECT_EQ(sim::unpack11(f + 3, 2), 1792);
    for (int c = 8; c < 16; ++c) EXPECT_EQ(sim::unpack11(f + 3, c), 992) << "channel " << c + 1;
    EXPECT_EQ(f[25], crsf_crc8(f + 2, 23));
}

TEST_F(Frames, CrsfAllCentreIsTheKnownPattern) {
    u8 f[CRSF_FRAME_LEN];
    CRSF_BuildFrame(f);
    // 992 = 0x3E0 in eight 11-bit fields repeats every 11 bytes.
    const u8 eight[11] = {0xE0, 0x03, 0x1F, 0xF8, 0xC0, 0x07, 0x3E, 0xF0, 0x81, 0x0F, 0x7C};
    // Sixteen channels take 22 bytes, so the 11-byte pattern appears twice.
    for (int b = 0; b < 22; ++b) EXPECT_EQ(f[3 + b], eight[b % 11]) << "byte " << 3 + b;
}

// The channels sit one byte in, between the start byte and the flags at 23.
TEST_F(Frames, SbusStartFlagsAndEnd) {
    set_channels({10000, -10000});
    u8 f[SBUS_FRAME_LEN];
    SBUS_BuildFrame(f);
    EXPECT_EQ(f[0], 0x0F);
    EXPECT_EQ(sim::unpack11(f + 1, 0), 1792);
    EXPECT_EQ(sim::unpack11(f + 1, 1), 192);
    for (int c = 8; c < 16; ++c) EXPECT_EQ(sim::unpack11(f + 1, c), 992);
    EXPECT_EQ(f[23], 0);
    EXPECT_EQ(f[24], 0);
}

// SUMD scales by 12000 + value * 32 / 100, so 10000 gives 15200 and 15000 gives 16800, with no
// limit reached at 150 %. The frame has three header bytes, two per channel and two of CRC, hence
// 2 * n + 5.
TEST_F(Frames, SumdSendsOnlyTheModelsChannelsBigEndian) {
    struct Row {
        const char* name;
        u8 num_channels;
    } rows[] = {{"8 channels", 8}, {"1 channel", 1}, {"16 channels", 16}};
    set_channels({-10000, 0, 10000, 15000, -15000, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10000});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Model.num_channels = r.num_channels;
        u8 f[SUMD_MAX_FRAME_LEN];
        const u8 len = SUMD_BuildFrame(f);
        const int n = r.num_channels;
        ASSERT_EQ(len, 2 * n + 5);
        EXPECT_EQ(f[0], 0xA8);
        EXPECT_EQ(f[1], 0x01);
        EXPECT_EQ(f[2], n);
        const u16 want[16] = {8800, 12000, 15200, 16800, 7200, 13600, 12000, 12000,
                              12000, 12000, 12000, 12000, 12000, 12000, 12000, 15200};
        for (int c = 0; c < n; ++c) EXPECT_EQ(f[3 + 2 * c] << 8 | f[4 + 2 * c], want[c]) << "channel " << c + 1;
        // The CRC runs over header and channels, 2 * n + 3 bytes, and follows them high byte
        // first.
        const u16 crc = sumd_crc16(f, static_cast<u8>(2 * n + 3));
        EXPECT_EQ(f[2 * n + 3], crc >> 8);
        EXPECT_EQ(f[2 * n + 4], crc & 0xff);
    }
}

TEST_F(Frames, SumdCentreIs2EE0) {
    u8 f[SUMD_MAX_FRAME_LEN];
    ASSERT_EQ(SUMD_BuildFrame(f), 21);
    EXPECT_EQ(f[3], 0x2E);
    EXPECT_EQ(f[4], 0xE0);
}

// The emulator's protocol line reads frames back with sim::decode_wired_frame.
TEST_F(Frames, BuiltFramesDecodeBackToTheirPercentages) {
    // At -150 % the 11-bit formats bottom out at 0, which reads back as (0 - 992) / 8 = -124. SUMD
    // has room for it: (7200 - 12000) / 32 = -150.
    set_channels({-10000, 0, 10000, 5000, -15000});
    u8 crsf[CRSF_FRAME_LEN], sbus[SBUS_FRAME_LEN], sumd[SUMD_MAX_FRAME_LEN];
    CRSF_BuildFrame(crsf);
    SBUS_BuildFrame(sbus);
    const u8 sumd_len = SUMD_BuildFrame(sumd);
    struct Row {
        const char* protocol;
        std::vector<uint8_t> bytes;
        std::vector<int> first5;
    } rows[] = {
        {"CRSF", {crsf, crsf + CRSF_FRAME_LEN}, {-100, 0, 100, 50, -124}},  // -150 % held at 0
        {"SBUS", {sbus, sbus + SBUS_FRAME_LEN}, {-100, 0, 100, 50, -124}},
        {"SUMD", {sumd, sumd + sumd_len}, {-100, 0, 100, 50, -150}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.protocol);
        const auto d = sim::decode_wired_frame(r.bytes);
        ASSERT_TRUE(d);
        EXPECT_STREQ(d->protocol, r.protocol);
        EXPECT_EQ(std::vector<int>(d->percent.begin(), d->percent.begin() + 5), r.first5);
    }
    // Input that is no complete frame must give no result: a bare SBUS start, a SUMD header
    // promising 21 bytes with only five there, and a block of CRSF size whose length and type
    // bytes are wrong.
    EXPECT_FALSE(sim::decode_wired_frame({0x0F, 0x00}));
    EXPECT_FALSE(sim::decode_wired_frame({0xA8, 0x01, 8, 0x2E, 0xE0}));  // shorter than 8 channels
    EXPECT_FALSE(sim::decode_wired_frame(std::vector<uint8_t>(26, 0xEE)));
}

}  // namespace
