// The tfp_* formatter.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "misc/printf.h"

namespace {

// Formats one value at a time and compares the text, including results that differ from standard
// printf, such as zero fill before the sign. fmt1() passes no size for its 64-byte buffer, so
// expected texts have to stay shorter than that.
struct Row {
    const char* name;
    const char* fmt;
    long long arg;  // wide enough on both targets
    const char* expected;
};

template <typename T>
std::string fmt1(const char* fmt, T arg) {
    char buf[64];
    tfp_sprintf(buf, fmt, arg);
    return buf;
}

TEST(Printf, Conversions) {
    const Row rows[] = {
        {"hex lower", "%x", 255, "ff"},
        {"hex upper", "%X", 255, "FF"},
        {"width pads with spaces", "%3d", 7, "  7"},
        {"zero flag", "%03d", 7, "007"},
        {"negative", "%d", -42, "-42"},
        {"zero fill goes before the sign", "%05d", -42, "00-42"},
        {"width smaller than text", "%2d", 12345, "12345"},
        {"unsigned", "%u", 4000000000LL, "4000000000"},
        {"l is ignored", "%ld", 99, "99"},
        {"unknown conversion prints nothing", "a%qb", 1, "ab"},
        {"percent", "100%%", 0, "100%"},
        {"text around", "<%d>", 0, "<0>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The value always travels as an int: 4000000000 becomes -294967296, and %u turns the same
        // 32 bits back into 4000000000.
        EXPECT_EQ(fmt1(r.fmt, static_cast<int>(r.arg)), r.expected);
    }
}

TEST(Printf, StringsAndCharacters) {
    EXPECT_EQ(fmt1("%s!", "abc"), "abc!");
    EXPECT_EQ(fmt1("%5s", "ab"), "   ab");
    EXPECT_EQ(fmt1("[%c]", 'x'), "[x]");
}

TEST(Printf, SnprintfStopsAtTheSize) {
    char buf[16];
    std::memset(buf, 'z', sizeof buf);
    tfp_snprintf(buf, 4, "%d", 12345);
    EXPECT_STREQ(buf, "123");
    // Size 4 covers three digits and the terminator, so the next byte must still hold the fill.
    EXPECT_EQ(buf[4], 'z');
    tfp_snprintf(buf, 1, "%d", 5);
    EXPECT_STREQ(buf, "");
}

}  // namespace
