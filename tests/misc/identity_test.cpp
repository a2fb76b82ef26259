// The transmitter identity: the unique device id, or the fixed txid.
#include <cstring>

#include "config/tx.h"
#include "misc/misc.h"
#include "support/board.h"

namespace {

// Checks the two sources of the bytes MCU_SerialNumber() writes: with Transmitter.txid at zero
// they are the three uid words, low byte first, and otherwise they are generated from txid alone.
// Transmitter is global, so TearDown() clears txid for the tests that follow.
class SerialNumber : public qvtest::PoweredBoard {
  protected:
    void TearDown() override { Transmitter.txid = 0; }
};

TEST_F(SerialNumber, WithoutTxidItIsTheUniqueIdPaddedWithZeros) {
    Transmitter.txid = 0;
    mcu().uid[0] = 0x04030201;
    mcu().uid[1] = 0x08070605;
    mcu().uid[2] = 0x0c0b0a09;
    u8 id[16];
    std::memset(id, 0xee, sizeof id);
    MCU_SerialNumber(id, 16);
    const u8 expect[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(id, expect, 16), 0);
}

TEST_F(SerialNumber, SameTxidGivesTheSameBytesOnAnyTransmitter) {
    Transmitter.txid = 0x12345678;
    u8 a[16], b[16];
    MCU_SerialNumber(a, 16);
    mcu().uid[0] ^= 0xffffffff;
    MCU_SerialNumber(b, 16);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    u32 seed = 0x4d3ab5d0;
    // Stirs in txid low byte first: 0x78, 0x56, 0x34, 0x12.
    for (int i = 0; i < 4; ++i) rand32_r(&seed, static_cast<u8>(0x12345678u >> (8 * i)));
    const u32 first = rand32_r(&seed, 0);
    EXPECT_EQ(std::memcmp(a, &first, 4), 0);
    // The fifth byte is a guard: a length of 4 must leave it alone.
    u8 short_id[5] = {0, 0, 0, 0, 0xee};
    MCU_SerialNumber(short_id, 4);
    EXPECT_EQ(short_id[4], 0xee);
}

}  // namespace
