// Strings, UTF-8, 64-bit division, the random generator and CRC-32.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "misc/misc.h"

namespace {

// Pins down exact results for the small helpers: string copying and parsing, UTF-8, 64-bit
// division, CRC-32 and the random generator. Several tests walk a table, and SCOPED_TRACE names
// the row that failed. Buffers are filled with 'z' beforehand so that a missing terminator or an
// unwanted write shows.
TEST(Strings, Strlcpy) {
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    // The result is the length of the source, 10, not the 3 characters copied, so a caller can
    // detect truncation by comparing it with the size.
    EXPECT_EQ(strlcpy(buf, "abcdefghij", 4), 10u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strlcpy(buf, "xy", 0), 2u);
    EXPECT_STREQ(buf, "abc");  // size 0 writes nothing
    EXPECT_EQ(strlcpy(buf, "xy", sizeof buf), 2u);
    EXPECT_STREQ(buf, "xy");
}

TEST(Strings, Utf8StrlcpyLeavesOutACharacterThatDoesNotFit) {
    // `size` includes the terminator: with 3, "a" and the lead byte c3 would fit, but half a
    // character must not be left behind, so the copy is "a". Stray continuation bytes have no lead
    // byte to belong to and are cut like plain text.
    struct Row {
        const char* name;
        const char* text;
        size_t size;
        const char* copy;
    } rows[] = {
        {"fits", "a\xc3\xa9", 4, "a\xc3\xa9"},
        {"two bytes cut after the lead", "a\xc3\xa9", 3, "a"},
        {"three bytes cut after the second", "ab\xe2\x82\xac", 5, "ab"},
        {"four bytes cut after the third", "\xf0\x9f\x98\x80x", 4, ""},
        {"a cut between characters", "\xc3\xa9\xc3\xa9", 3, "\xc3\xa9"},
        {"plain text", "abcdef", 4, "abc"},
        {"stray continuation bytes are bytes", "ab\x80\x80\x80", 4, "ab\x80"},
        {"size one", "\xc3\xa9", 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        char buf[8];
        std::memset(buf, 'z', sizeof buf);
        utf8_strlcpy(buf, r.text, r.size);
        EXPECT_STREQ(buf, r.copy);
    }
    char buf[2] = "z";
    utf8_strlcpy(buf, "xy", 0);
    EXPECT_STREQ(buf, "z");  // size 0 writes nothing
}

TEST(Strings, ExactAtoi) {
    // Leading spaces and a sign are accepted, but anything left after the digits makes the result
    // 0. A caller therefore cannot tell "12a" from "0".
    struct Row {
        const char* text;
        int value;
    } rows[] = {
        {"42", 42}, {"12a", 0}, {"  -17", -17}, {"+5", 5}, {"", 0}, {"-", 0}, {"4 2", 0}, {"0", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(exact_atoi(r.text), r.value);
    }
}

TEST(Strings, Utf8Decoding) {
    // The last row shows that the second byte is not checked: c3 gives 3, 29 gives its low six
    // bits, and the result is 0xe9, the same as for the proper c3 a9.
    struct Row {
        const char* name;
        const char* text;
        u32 code;
        int length;
    } rows[] = {
        {"ascii", "A", 0x41, 1},
        {"two bytes", "\xc3\xa9", 0xe9, 2},
        {"three bytes", "\xe2\x82\xac", 0x20ac, 3},
        {"four bytes", "\xf0\x9f\x98\x80", 0x1f600, 4},
        {"six bytes", "\xfc\x80\x80\x80\x80\x81", 1, 6},
        {"continuation bits taken as they are", "\xc3\x29", (3u << 6) | 0x29, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        u32 ch = 0;
        const char* next = utf8_to_u32(r.text, &ch);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(ch, r.code);
        EXPECT_EQ(next - r.text, r.length);
    }
    u32 ch = 0;
    EXPECT_EQ(utf8_to_u32("\x80", &ch), nullptr);  // cannot start a sequence
    EXPECT_EQ(utf8_to_u32("\xfe", &ch), nullptr);
}

TEST(Division, U64DivmodMatchesTheCompilersDivision) {
    // Covers a dividend smaller than the divisor, quotients wider than 32 bits, and divisors above
    // 2^31, where a running remainder doubled in 32 bits would overflow.
    struct Row {
        u64 n;
        u32 d;
    } rows[] = {
        {0, 7},
        {6, 7},
        {7, 7},
        {~u64{0}, 1},
        {~u64{0}, 0xffffffffu},
        {u64{0xffffffffu} * 3600, 1000},  // the largest GPS speed, km/h
        {u64{0x80000000u} * 196791, 100000},
        {0x123456789abcdef0u, 0x80000001u},
        {u64{1} << 63, 3},
    };
    for (const Row& r : rows) {
        u32 rem = 0;
        EXPECT_EQ(u64_divmod(r.n, r.d, &rem), r.n / r.d) << r.n << " / " << r.d;
        EXPECT_EQ(rem, r.n % r.d) << r.n << " % " << r.d;
        // The remainder pointer may be null.
        EXPECT_EQ(u64_divmod(r.n, r.d, nullptr), r.n / r.d);
    }
}

TEST(Crc, KnownValues) {
    EXPECT_EQ(Crc("abc", 3), 0x352441c2u);
    // The well-known check value of standard CRC-32.
    EXPECT_EQ(Crc("123456789", 9), 0xcbf43926u);
    EXPECT_EQ(Crc("", 0), 0u);
    // Tries each byte value once, including those with the top bit set, which a signed char would
    // extend wrongly.
    u8 every_byte[256];
    for (int i = 0; i < 256; ++i) every_byte[i] = static_cast<u8>(i);
    EXPECT_EQ(Crc(every_byte, sizeof every_byte), 0x29058c73u);
}

TEST(Random, StepRule) {
    // One step by hand: odd state takes the polynomial, the input bit enters at the top.
    u32 s = 1;
    u32 expect = 1;
    // Input bits go in lowest first, and the state is inverted after each. First round: state 1
    // and bit 1 give 0x80000000 ^ 0x80200003 = 0x00200003, inverted to 0xffdffffc.
    for (int i = 0; i < 8; ++i) {
        const u32 b = (0xa5u >> i) & 1u;
        expect = ~(((expect >> 1) | (b << 31)) ^ ((expect & 1u) ? 0x80200003u : 0u));
    }
    EXPECT_EQ(rand32_r(&s, 0xa5), expect);
    EXPECT_EQ(s, expect);
    rand_seed = 0xb2c54a2f;
    u32 copy = 0xb2c54a2f;
    // rand32() is the same step with input 0, applied to the global rand_seed.
    EXPECT_EQ(rand32(), rand32_r(&copy, 0));
}

}  // namespace
